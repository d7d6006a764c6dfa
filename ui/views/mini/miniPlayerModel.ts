/**
 * The mini player's reading of the state the main page publishes: checked
 * field by field (it crosses the host), and the running position between two
 * publications, which come only when something changed or the position jumped.
 * The state carries the wall-clock time it was published at, which both pages
 * share: a mini page that opens later runs the position on from then.
 */
import type { MiniPlayerState } from "../../foundation/miniPlayer";

const TEXT_KEYS = ["trackId", "title", "artist", "album", "artworkUrl"] as const;
const NUMBER_KEYS = ["duration", "position", "volume", "at"] as const;
const FLAG_KEYS = ["canGoNext", "canGoPrevious", "isPlaying"] as const;

/** `payload` as a state when it has every field of its type, else null. */
export function readMiniPlayerState(payload: unknown): MiniPlayerState | null {
  if (typeof payload !== "object" || payload === null) return null;
  const value = payload as Record<string, unknown>;
  const typed =
    TEXT_KEYS.every((key) => typeof value[key] === "string") &&
    NUMBER_KEYS.every((key) => typeof value[key] === "number" && Number.isFinite(value[key])) &&
    FLAG_KEYS.every((key) => typeof value[key] === "boolean");
  return typed ? (value as unknown as MiniPlayerState) : null;
}

/** Seconds into the song at `now` (ms, wall clock): the published position, run on while it plays, never past its end. */
export function positionAt(state: MiniPlayerState, now: number): number {
  const run = state.isPlaying ? Math.max(0, now - state.at) / 1000 : 0;
  const position = Math.max(0, state.position + run);
  return state.duration > 0 ? Math.min(position, state.duration) : position;
}

/** The progress bar's filled part, 0 to 1; 0 without a known length. */
export function progressAt(state: MiniPlayerState, now: number): number {
  return state.duration > 0 ? positionAt(state, now) / state.duration : 0;
}
