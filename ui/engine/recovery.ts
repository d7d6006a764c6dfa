// Recovery from a dead media pipeline: what was playing is written to session
// storage and the page reloads; after the reload the first authorised start
// takes the snapshot and plays on. A cooldown stops a reload loop.

import type { PlaybackMode, Track } from "../shared/trackTypes";

export const RECOVERY_SNAPSHOT_KEY = "fenwa_playback_recovery_snapshot";
export const RECOVERY_COOLDOWN_KEY = "fenwa_playback_recovery_cooldown";
export const RECOVERY_COOLDOWN_MS = 30_000;
export const SNAPSHOT_VALIDITY_MS = 60_000;

export interface RecoverySnapshot {
  sourceTracks: Track[];
  queueTracks: Track[];
  currentIndex: number;
  mode: PlaybackMode;
  isStation: boolean;
  stationId?: string;
  stationType?: string;
  currentTrack: Track | null;
  playbackTime: number;
  timestamp: number;
}

/** What recovery needs of the page; tests give their own. */
export interface RecoveryEnvironment {
  storage: () => Storage | null;
  reload: () => void;
  now: () => number;
}

export const browserRecoveryEnvironment: RecoveryEnvironment = {
  storage: () => {
    try {
      return typeof window === "undefined" ? null : window.sessionStorage;
    } catch {
      return null;
    }
  },
  reload: () => window.location.reload(),
  now: () => Date.now(),
};

/** Saves the snapshot and reloads the page; false when there is no session storage or the cooldown holds. */
export function saveRecoverySnapshotAndReload(
  snapshot: Omit<RecoverySnapshot, "timestamp">,
  env: RecoveryEnvironment = browserRecoveryEnvironment,
): boolean {
  const storage = env.storage();
  if (!storage) return false;
  const now = env.now();
  const last = Number(storage.getItem(RECOVERY_COOLDOWN_KEY));
  if (Number.isFinite(last) && last > 0 && now - last < RECOVERY_COOLDOWN_MS) return false;
  storage.setItem(RECOVERY_SNAPSHOT_KEY, JSON.stringify({ ...snapshot, timestamp: now }));
  storage.setItem(RECOVERY_COOLDOWN_KEY, String(now));
  env.reload();
  return true;
}

/** The stored snapshot when it is fresh; the stored one is removed either way. */
export function takeRecoverySnapshot(env: RecoveryEnvironment = browserRecoveryEnvironment): RecoverySnapshot | null {
  const storage = env.storage();
  if (!storage) return null;
  const text = storage.getItem(RECOVERY_SNAPSHOT_KEY);
  if (!text) return null;
  storage.removeItem(RECOVERY_SNAPSHOT_KEY);
  try {
    const parsed: unknown = JSON.parse(text);
    if (typeof parsed !== "object" || parsed === null || Array.isArray(parsed)) return null;
    const snapshot = parsed as RecoverySnapshot;
    if (typeof snapshot.timestamp !== "number" || env.now() - snapshot.timestamp > SNAPSHOT_VALIDITY_MS) return null;
    return snapshot;
  } catch {
    return null;
  }
}
