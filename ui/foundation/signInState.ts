/**
 * The pending sign-in: starting one makes a one-time `state` value that the
 * sign-in page carries back in its `fenwa:` link. Only a link with that value,
 * within ten minutes of the start, signs in; it is used up by the first link
 * that carries it. Kept in the preference store, so a link that starts the
 * app anew still finds it.
 */
import { PreferenceKeys } from "./preferenceKeys";
import { preferenceStore } from "./preferenceStore";

export const SIGN_IN_STATE_MS = 10 * 60 * 1000;

interface PendingSignIn {
  state: string;
  expiresAt: number;
}

function isPending(value: unknown): value is PendingSignIn {
  if (typeof value !== "object" || value === null) return false;
  const { state, expiresAt } = value as Record<string, unknown>;
  return typeof state === "string" && state.length > 0 && typeof expiresAt === "number";
}

function randomState(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

/** Starts a sign-in; answers its `state`, which replaces any earlier one. */
export async function beginSignIn(now = Date.now()): Promise<string> {
  const state = randomState();
  // Kept in memory even when the store file cannot be written: a link in this run still signs in.
  await preferenceStore
    .set(PreferenceKeys.pendingSignIn, { state, expiresAt: now + SIGN_IN_STATE_MS })
    .catch((error: unknown) => console.warn("[Sign-in state]", error));
  return state;
}

/** Whether `state` is the pending sign-in's, still in time; a match uses it up. */
export async function takeSignInState(state: string | null, now = Date.now()): Promise<boolean> {
  const pending: unknown = await preferenceStore.getAsync(PreferenceKeys.pendingSignIn);
  if (!state || !isPending(pending) || pending.state !== state || now > pending.expiresAt) return false;
  await preferenceStore.remove(PreferenceKeys.pendingSignIn);
  return true;
}
