/**
 * Requests to the Apple Music web API, version 1: addresses below the API
 * base, the token headers, next links, and the resource shapes read from the
 * answers.
 */
import { apiBase } from "../foundation/config";

export interface ApiArtwork {
  url?: string;
}

export interface ApiPlayParams {
  id?: string;
  catalogId?: string;
  globalId?: string;
}

export interface ApiText {
  standard?: string;
  short?: string;
}

export interface ApiAttributes {
  name?: string;
  artistName?: string;
  artwork?: ApiArtwork;
  durationInMillis?: number;
  playParams?: ApiPlayParams;
  description?: ApiText;
  editorialNotes?: ApiText;
  releaseDate?: string;
  trackCount?: number;
  genreNames?: string[];
  curatorName?: string;
  lastModifiedDate?: string;
  canEdit?: boolean;
  hasCatalog?: boolean;
  value?: number;
}

export interface ApiRelationship {
  data?: ApiResource[];
  next?: string;
  meta?: { total?: number };
}

export interface ApiResource {
  id: string;
  type?: string;
  attributes?: ApiAttributes;
  relationships?: { tracks?: ApiRelationship; contents?: ApiRelationship };
  views?: { tracks?: ApiRelationship };
}

/** A list answer: `data`, and `next` when more pages follow. */
export interface ApiPage {
  data?: ApiResource[];
  next?: string;
}

export interface ApiAuth {
  developerToken: string;
  /** Sent as "Music-User-Token" when given. */
  userToken?: string | null;
}

/** A path segment taken from outside (an id, a storefront), encoded so it stays one segment. */
export function segment(value: string): string {
  return encodeURIComponent(value);
}

/**
 * The address of a path below the API base with its query. Keys are sent as
 * written (the bracketed ones included); values are encoded.
 */
export function apiUrl(path: string, query: Record<string, string | number | undefined> = {}): string {
  const pairs = Object.entries(query)
    .filter(([, value]) => value !== undefined)
    .map(([key, value]) => `${key}=${encodeURIComponent(String(value)).replace(/%2C/gi, ",")}`);
  return `${apiBase()}${path}${pairs.length > 0 ? `?${pairs.join("&")}` : ""}`;
}

/**
 * The address of a paged answer's next link: an absolute link unchanged, a
 * "/v1…" path at the API's origin, any other path below the API base.
 */
export function resolveNextUrl(next: string): string {
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(next)) return next;
  const base = apiBase();
  if (next.startsWith("/v1")) return `${new URL(base).origin}${next}`;
  return `${base}${next.startsWith("/") ? "" : "/"}${next}`;
}

export interface ApiRequestInit {
  method?: "GET" | "POST" | "PUT" | "DELETE";
  body?: unknown;
}

/** Given the developer token the API refused, resolves to a new one. */
export type DeveloperTokenRefresher = (rejected: string) => Promise<string>;

let refreshDeveloperToken: DeveloperTokenRefresher | null = null;

/**
 * What the user is told of, by these status keys: the API refused the user (a
 * 401 to a request for the user while the developer token still works: an
 * account without a subscription, or a sign-in that has run out), or no
 * answer came at all.
 */
export type ApiProblem = "subscriptionNeeded" | "networkUnavailable";
let reportProblem: ((problem: ApiProblem) => void) | null = null;

/** The text of a request that got no answer. */
export const NETWORK_UNAVAILABLE = "网络连接失败，请检查网络连接";

/** A request that got no answer: the network, or the service, is out of reach. */
export class NetworkUnavailableError extends Error {
  constructor(cause: unknown) {
    super(NETWORK_UNAVAILABLE, { cause });
    this.name = "NetworkUnavailableError";
  }
}

/** Registers who obtains a new developer token when the API answers 401 (the engine service). */
export function setDeveloperTokenRefresher(refresher: DeveloperTokenRefresher | null): void {
  refreshDeveloperToken = refresher;
}

/** Registers who tells the user of an `ApiProblem` (the engine service). */
export function setApiProblemReporter(reporter: ((problem: ApiProblem) => void) | null): void {
  reportProblem = reporter;
}

/** How often a throttled (429) request is sent again, and the longest wait before one. */
export const THROTTLE_RETRIES = 3;
const RETRY_AFTER_DEFAULT_MS = 1000;
const RETRY_AFTER_MAX_MS = 10_000;

/** The wait a 429 asks for: its Retry-After in seconds or as a date, bounded. */
function retryDelayMs(response: Response): number {
  const header = response.headers.get("Retry-After")?.trim() ?? "";
  let wait = RETRY_AFTER_DEFAULT_MS;
  if (/^\d+$/.test(header)) wait = Number(header) * 1000;
  else if (header !== "" && !Number.isNaN(Date.parse(header))) wait = Date.parse(header) - Date.now();
  return Math.min(Math.max(wait, 0), RETRY_AFTER_MAX_MS);
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Sends one request with the token headers; a throttled one (429) again after its Retry-After, a few times. */
async function send(url: string, developerToken: string, userToken: string | null | undefined, init: ApiRequestInit): Promise<Response> {
  const headers: Record<string, string> = { Authorization: `Bearer ${developerToken}` };
  if (userToken) headers["Music-User-Token"] = userToken;
  const method = init.method ?? "GET";
  if (method !== "GET") headers["Content-Type"] = "application/json";
  const body = init.body === undefined ? undefined : JSON.stringify(init.body);
  for (let retry = 0; ; retry += 1) {
    let response: Response;
    try {
      response = await fetch(url, { method, headers, body });
    } catch (error) {
      reportProblem?.("networkUnavailable");
      throw new NetworkUnavailableError(error);
    }
    if (response.status !== 429 || retry >= THROTTLE_RETRIES) return response;
    await sleep(retryDelayMs(response));
  }
}

/** Whether the web API still takes the developer token (a catalogue request that needs nothing else). */
async function developerTokenWorks(developerToken: string): Promise<boolean> {
  try {
    return (await send(apiUrl("/storefronts/us"), developerToken, null, {})).ok;
  } catch {
    return false;
  }
}

/**
 * Sends one request with the token headers. A 401 means the developer token
 * expired or was revoked: a new one is obtained once and the request sent
 * once more with it; but a 401 to a request for the user while the developer
 * token still works is the account's refusal, which is reported, not
 * answered with a new token. Rejects only when no answer came, naming the
 * network.
 */
export async function apiRequest(url: string, auth: ApiAuth, init: ApiRequestInit = {}): Promise<Response> {
  const response = await send(url, auth.developerToken, auth.userToken, init);
  if (response.status !== 401) return response;
  if (auth.userToken && (await developerTokenWorks(auth.developerToken))) {
    reportProblem?.("subscriptionNeeded");
    return response;
  }
  if (!refreshDeveloperToken) return response;
  let fresh: string;
  try {
    fresh = await refreshDeveloperToken(auth.developerToken);
  } catch (error) {
    console.warn("[Developer token refresh]", error);
    return response;
  }
  return send(url, fresh, auth.userToken, init);
}

/**
 * GETs a JSON answer; a status outside 2xx fails with `failurePrefix`
 * followed by "HTTP " and the status.
 */
export async function apiGetJson<T>(url: string, auth: ApiAuth, failurePrefix: string): Promise<T> {
  const response = await apiRequest(url, auth);
  if (!response.ok) throw new Error(`${failurePrefix}HTTP ${response.status}`);
  return (await response.json()) as T;
}

/**
 * Follows a paged list from its first answer: `firstPage` reads the songs and
 * the next link of the first answer, every later answer carries them in
 * `data` and `next`. Pages are fetched one after another, each at the first
 * page's size; a next link seen before ends the paging.
 */
export async function collectPages<T>(
  firstUrl: string,
  auth: ApiAuth,
  failurePrefix: string,
  mapItems: (items: ApiResource[]) => T[],
  firstPage: (answer: unknown) => ApiPage = (answer) => answer as ApiPage,
): Promise<T[]> {
  const collected: T[] = [];
  const seen = new Set<string>();
  // The web API's next links carry the offset only: the page size asked first is asked again.
  const first = new URL(firstUrl);
  const limit = first.searchParams.get("limit") ?? first.searchParams.get("limit[tracks]");
  const withLimit = (next: string) => {
    const address = new URL(resolveNextUrl(next));
    if (limit !== null && !address.searchParams.has("limit")) address.searchParams.set("limit", limit);
    return address.href;
  };
  let url: string | undefined = firstUrl;
  let read = firstPage;
  while (url && !seen.has(url)) {
    seen.add(url);
    const page = read(await apiGetJson<unknown>(url, auth, failurePrefix));
    read = (answer) => answer as ApiPage;
    collected.push(...mapItems(page.data ?? []));
    url = page.next ? withLimit(page.next) : undefined;
  }
  return collected;
}
