/**
 * The host commands of scrobbling. The host keeps the accounts (tokens and
 * session keys protected), counts the plays and sends them; the page only
 * connects, disconnects and shows the state.
 */
import { invoke } from "./bridge";

export type ScrobbleServiceName = "listenbrainz" | "lastfm";

export interface RejectedScrobble {
  title: string;
  artist: string;
  listenedAt: number;
  reason: string;
}

export interface ScrobbleServiceStatus {
  connected: boolean;
  user: string | null;
  /** The service refused the stored credentials since they were connected. */
  refused: boolean;
  /** The stored credentials can no longer be read (another user's secret store, a lost key). */
  unreadable: boolean;
  pending: number;
  rejected: RejectedScrobble[];
  /** Last.fm only: an authorisation waits for the user's answer in the browser. */
  authorising?: boolean;
}

export interface ScrobbleStatus {
  listenbrainz: ScrobbleServiceStatus;
  lastfm: ScrobbleServiceStatus;
  /** Why counted plays cannot be stored now (a full disk), or null. */
  storeProblem: string | null;
}

export function getScrobbleStatus(): Promise<ScrobbleStatus> {
  return invoke<ScrobbleStatus>("scrobble_status");
}

/** Checks the token with ListenBrainz and stores it; answers the user name. */
export function connectListenBrainz(token: string): Promise<{ user: string }> {
  return invoke<{ user: string }>("scrobble_connect_listenbrainz", { token });
}

/** Asks Last.fm for a request token; answers the page where the user allows it. */
export function authoriseLastFm(apiKey: string, secret: string): Promise<{ url: string }> {
  return invoke<{ url: string }>("scrobble_lastfm_authorise", { apiKey, secret });
}

/** Exchanges the allowed request token for a session; rejects with "not authorised yet" until the user allowed it. */
export function completeLastFm(): Promise<{ user: string }> {
  return invoke<{ user: string }>("scrobble_lastfm_complete");
}

export const LASTFM_NOT_AUTHORISED_YET = "not authorised yet";

export async function disconnectScrobbling(service: ScrobbleServiceName): Promise<void> {
  await invoke("scrobble_disconnect", { service });
}

export async function clearRejectedScrobbles(service: ScrobbleServiceName): Promise<void> {
  await invoke("scrobble_clear_rejected", { service });
}
