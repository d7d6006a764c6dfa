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
  method?: "GET" | "PUT" | "DELETE";
  body?: unknown;
}

/** Given the developer token the API refused, resolves to a new one. */
export type DeveloperTokenRefresher = (rejected: string) => Promise<string>;

let refreshDeveloperToken: DeveloperTokenRefresher | null = null;

/** Registers who obtains a new developer token when the API answers 401 (the engine service). */
export function setDeveloperTokenRefresher(refresher: DeveloperTokenRefresher | null): void {
  refreshDeveloperToken = refresher;
}

function send(url: string, developerToken: string, userToken: string | null | undefined, init: ApiRequestInit): Promise<Response> {
  const headers: Record<string, string> = { Authorization: `Bearer ${developerToken}` };
  if (userToken) headers["Music-User-Token"] = userToken;
  const method = init.method ?? "GET";
  if (method !== "GET") headers["Content-Type"] = "application/json";
  return fetch(url, {
    method,
    headers,
    body: init.body === undefined ? undefined : JSON.stringify(init.body),
  });
}

/**
 * Sends one request with the token headers. A 401 means the developer token
 * expired or was revoked: a new one is obtained once and the request sent
 * once more with it. Rejects only when no answer came.
 */
export async function apiRequest(url: string, auth: ApiAuth, init: ApiRequestInit = {}): Promise<Response> {
  const response = await send(url, auth.developerToken, auth.userToken, init);
  if (response.status !== 401 || !refreshDeveloperToken) return response;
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
 * `data` and `next`. Pages are fetched one after another; a next link seen
 * before ends the paging.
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
  let url: string | undefined = firstUrl;
  let read = firstPage;
  while (url && !seen.has(url)) {
    seen.add(url);
    const page = read(await apiGetJson<unknown>(url, auth, failurePrefix));
    read = (answer) => answer as ApiPage;
    collected.push(...mapItems(page.data ?? []));
    url = page.next ? resolveNextUrl(page.next) : undefined;
  }
  return collected;
}
