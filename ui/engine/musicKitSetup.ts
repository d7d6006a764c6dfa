// Getting the MusicKit SDK ready: its script, the tokens and storefront it
// needs, its configuration and the storefront applied before every play.

import { apiBase, APP_NAME, APP_VERSION, appKey, MEDIA_HOSTS, musicKitScriptUrl, tokenServiceBase } from "../foundation/config";
import { apiRequest } from "../data/webApi";
import type { MusicKitConfiguration, MusicKitGlobal, MusicKitInstance } from "./musicKitTypes";

export const MUSICKIT_POLL_MS = 100;
export const MUSICKIT_MAX_CHECKS = 61;

function addConnectionHint(doc: Document, rel: "preconnect" | "dns-prefetch", origin: string): void {
  const present = Array.from(doc.head.querySelectorAll<HTMLLinkElement>(`link[rel="${rel}"]`)).some(
    (link) => link.getAttribute("href") === origin,
  );
  if (present) return;
  const link = doc.createElement("link");
  link.rel = rel;
  link.href = origin;
  if (rel === "preconnect") link.crossOrigin = "anonymous";
  doc.head.appendChild(link);
}

/**
 * Adds the SDK's script to the page (async), carrying the nonce the content
 * security policy asks for, unless it is already there; and the connection
 * hints for the SDK host, the web API and the media hosts. A script that
 * failed to load (the service out of reach) is taken out, so that the next
 * call (a retried start) adds it again.
 */
export function loadMusicKitScript(doc: Document = document): void {
  const src = musicKitScriptUrl();
  addConnectionHint(doc, "dns-prefetch", new URL(src).origin);
  addConnectionHint(doc, "preconnect", new URL(apiBase()).origin);
  preconnectMediaHosts(doc);
  if (Array.from(doc.scripts).some((s) => s.src === src)) return;
  const script = doc.createElement("script");
  script.async = true;
  script.src = src;
  const nonce = doc.querySelector<HTMLScriptElement>("script[nonce]")?.nonce;
  if (nonce) script.nonce = nonce;
  script.addEventListener("error", () => script.remove(), { once: true });
  doc.head.appendChild(script);
}

/** Resolves with the SDK global once it exists; rejects after 61 checks 100 ms apart. */
export function waitForMusicKit(): Promise<MusicKitGlobal> {
  if (window.MusicKit) return Promise.resolve(window.MusicKit);
  return new Promise((resolve, reject) => {
    let checks = 0;
    const timer = setInterval(() => {
      checks += 1;
      if (window.MusicKit) {
        clearInterval(timer);
        resolve(window.MusicKit);
      } else if (checks >= MUSICKIT_MAX_CHECKS) {
        clearInterval(timer);
        reject(new Error("MusicKit.js 脚本加载超时，请检查网络连接"));
      }
    }, MUSICKIT_POLL_MS);
  });
}

/** GETs the developer token from the token service with the application key. */
export async function fetchDeveloperToken(): Promise<string> {
  const response = await fetch(`${tokenServiceBase()}/api/token`, { headers: { "X-Fenwa-App-Key": appKey() } });
  if (!response.ok) throw new Error(`获取 Developer Token 失败: HTTP ${response.status}`);
  const body: unknown = await response.json().catch(() => null);
  const token = (body as { token?: unknown } | null)?.token;
  if (typeof token !== "string" || token === "") throw new Error("获取 Developer Token 失败: 响应未包含有效 token");
  return token;
}

/**
 * Whether a developer token (a JWT) has run out, or runs out within a minute.
 * A token whose expiry cannot be read is taken as valid: the web API judges it.
 */
export function developerTokenExpired(token: string, nowMs = Date.now()): boolean {
  try {
    const claims: unknown = JSON.parse(atob(token.split(".")[1].replace(/-/g, "+").replace(/_/g, "/")));
    const exp = (claims as { exp?: unknown } | null)?.exp;
    return typeof exp === "number" && exp * 1000 <= nowMs + 60_000;
  } catch {
    return false;
  }
}

/** The signed-in account's storefront id. */
export async function requestUserStorefront(developerToken: string, userToken: string): Promise<string> {
  const response = await apiRequest(`${apiBase()}/me/storefront`, { developerToken, userToken });
  if (!response.ok) throw new Error(`探测用户 Storefront 失败: HTTP ${response.status}`);
  const body: unknown = await response.json().catch(() => null);
  const id = (body as { data?: Array<{ id?: unknown }> } | null)?.data?.[0]?.id;
  if (typeof id !== "string" || id === "") throw new Error("探测用户 Storefront 失败: 响应未包含有效区域 ID");
  return id;
}

/** Sets the storefront for the next play and switches off the SDK's own error dialog. */
export function applyStorefront(instance: MusicKitInstance, storefrontId: string): void {
  instance.storefrontId = storefrontId.toLowerCase();
  try {
    instance._playbackErrorDialog = false;
    const proto = Object.getPrototypeOf(instance) as { _playbackErrorDialog?: boolean } | null;
    if (proto) proto._playbackErrorDialog = false;
  } catch (error) {
    console.warn("[MusicKit proto dialog patch error]", error);
  }
}

export function preconnectMediaHosts(doc: Document = document): void {
  for (const origin of MEDIA_HOSTS) addConnectionHint(doc, "preconnect", origin);
}

export async function configureMusicKit(
  developerToken: string,
  storefrontId: string,
  userToken: string | null,
): Promise<MusicKitInstance> {
  const sdk = await waitForMusicKit();
  const options: MusicKitConfiguration = {
    developerToken,
    app: { name: APP_NAME, build: APP_VERSION },
    storefrontId,
    suppressErrorDialog: true,
  };
  if (userToken) options.musicUserToken = userToken;
  await sdk.configure(options);
  const instance = sdk.getInstance();
  if (!instance) throw new Error("获取 MusicKit 实例单例失败");
  if (userToken) instance.musicUserToken = userToken;
  applyStorefront(instance, storefrontId);
  preconnectMediaHosts();
  return instance;
}
