/**
 * The UI's fixed constants and its service settings. A service setting comes
 * from the host at run time (window.__FENWA__.settings, filled from the
 * FENWA_* environment variables), else from the build (VITE_FENWA_* variables),
 * else from the real services' addresses below.
 */
import type { HostSettings, HostWidevineCdm } from "./bridge";
import { hostBridge } from "./bridge";

export const APP_NAME = __APP_NAME__;
export const APP_VERSION = __APP_VERSION__;

/** Apple Music catalogue playlists shown as the featured pair. */
export const TODAYS_HITS = "pl.f4d106fed2bd41149aaacabb233eb5eb";
export const TODAYS_BEST = "pl.2b0e6e332fdf4b7a91164da3162127b5";

/** Origins of Apple's audio-on-demand media host and of its playback host. */
export const MEDIA_HOSTS = ["https://aod.itunes.apple.com", "https://play.itunes.apple.com"] as const;

type ServiceSetting = "tokenServiceBase" | "apiBase" | "musicKitScriptUrl";

const DEFAULTS: Required<Pick<HostSettings, ServiceSetting>> & { appKey: string } = {
  tokenServiceBase: "https://token.quelmint.com",
  apiBase: "https://api.music.apple.com/v1",
  musicKitScriptUrl: "https://js-cdn.music.apple.com/musickit/v3/musickit.js",
  appKey: "fenwa_client_prod_5c1e09b7d4a2",
};

const BUILD: Partial<typeof DEFAULTS> = {
  tokenServiceBase: import.meta.env.VITE_FENWA_TOKEN_SERVICE_BASE,
  apiBase: import.meta.env.VITE_FENWA_API_BASE,
  musicKitScriptUrl: import.meta.env.VITE_FENWA_MUSICKIT_SCRIPT_URL,
  appKey: import.meta.env.VITE_FENWA_APP_KEY,
};

function nonEmpty(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

function setting(name: ServiceSetting): string {
  return nonEmpty(hostBridge()?.settings?.[name]) ?? nonEmpty(BUILD[name]) ?? DEFAULTS[name];
}

/** Base address of the maker's token service (developer token, sign-in page). */
export function tokenServiceBase(): string {
  return setting("tokenServiceBase");
}

/** Apple Music web API base, version 1 (ends in "/v1"). */
export function apiBase(): string {
  return setting("apiBase");
}

/** Address of the MusicKit web SDK script, version 3. */
export function musicKitScriptUrl(): string {
  return setting("musicKitScriptUrl");
}

/** True only when the host says it found a Widevine CDM for the web view. */
export function hostFoundWidevine(): boolean {
  return hostBridge()?.settings?.widevine === true;
}

/** The web engine the host runs the page in; null outside the shell or when it does not say. */
export function hostWebEngine(): "chromium" | "webkitgtk" | null {
  const engine = hostBridge()?.settings?.webEngine;
  return engine === "chromium" || engine === "webkitgtk" ? engine : null;
}

/** The Widevine CDM the host found (also one the web engine could not take), or null. */
export function hostWidevineCdm(): HostWidevineCdm | null {
  const cdm = hostBridge()?.settings?.widevineCdm;
  return cdm && typeof cdm.library === "string" ? cdm : null;
}

/** The application key the token service knows this client by (not a secret: it ships in the page). */
export function appKey(): string {
  return nonEmpty(BUILD.appKey) ?? DEFAULTS.appKey;
}
