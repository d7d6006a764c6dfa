/**
 * The host commands for signing in with the user's own MusicKit key. The host
 * keeps the key protected and signs with it; the page only ever sees the key
 * id, the team id and the developer tokens signed with it.
 */
import { invoke } from "./bridge";

export interface OwnKeyInfo {
  keyId: string;
  teamId: string;
}

/** The stored key's ids, or null when the user has not set a key of their own. */
export function getOwnKey(): Promise<OwnKeyInfo | null> {
  return invoke<OwnKeyInfo | null>("musickit_key_get");
}

/** Reads and checks the .p8 file and stores the key protected; rejects with the host's reason. */
export function setOwnKey(keyFile: string, keyId: string, teamId: string): Promise<OwnKeyInfo> {
  return invoke<OwnKeyInfo>("musickit_key_set", { keyFile, keyId, teamId });
}

export async function clearOwnKey(): Promise<void> {
  await invoke("musickit_key_clear");
}

/** A developer token the host signs with the stored key. */
export function signOwnDeveloperToken(): Promise<string> {
  return invoke<string>("musickit_developer_token");
}

/** Starts the host's sign-in page on 127.0.0.1 for this sign-in; answers its address. */
export function openOwnKeyLogin(lang: string): Promise<string> {
  return invoke<string>("musickit_login_open", { lang });
}

/** Stops the host's sign-in page (it also stops by itself after ten minutes). */
export async function closeOwnKeyLogin(): Promise<void> {
  await invoke("musickit_login_close");
}
