// The engine's state as one immutable value. The service makes a new one only
// when something in it changed, so that readers (React's external store among
// them) can tell a change by identity. The playback position is not part of
// it: it changes four times a second and has a store of its own
// (playbackClock.ts).

import type { StatusDescriptor } from "../foundation/i18n/formatStatus";
import type { PlaybackMode, Track } from "../shared/trackTypes";
import type { PlaybackCapability } from "./playbackCapability";
import type { PlaybackSessionManager } from "./playbackSession";

export interface EngineSnapshot {
  readonly isReady: boolean;
  readonly developerToken: string | null;
  readonly userToken: string | null;
  readonly storefrontId: string;
  readonly isAuthorized: boolean;
  readonly isPlaying: boolean;
  readonly playbackStateName: string;
  readonly currentTrack: Track | null;
  /** A copy of the session's queue as it was then (the session changes its own in place). */
  readonly queueItems: readonly Track[];
  readonly queuePosition: number;
  readonly playbackDuration: number;
  readonly isSeeking: boolean;
  readonly volume: number;
  readonly isHeadroomProtected: boolean;
  /** The status; while a song plays, it also says whether in full or as a preview, and why. */
  readonly statusDescriptor: StatusDescriptor;
  readonly statusMessage: string;
  readonly playbackCapability: PlaybackCapability;
  readonly error: string | null;
  readonly playbackMode: PlaybackMode;
  readonly isStation: boolean;
  /** The same list as `queueItems`. */
  readonly activeQueue: readonly Track[];
  readonly playbackSession: PlaybackSessionManager;
}

/** The state read now, with the session's queue as it stands (not yet copied). */
export type EngineReading = Omit<EngineSnapshot, "activeQueue">;

function sameTracks(a: readonly Track[], b: readonly Track[]): boolean {
  return a.length === b.length && a.every((track, i) => track === b[i]);
}

/** `previous` when `reading` holds nothing new, else a new frozen snapshot. */
export function nextSnapshot(previous: EngineSnapshot | undefined, reading: EngineReading): EngineSnapshot {
  const queue =
    previous && sameTracks(previous.queueItems, reading.queueItems)
      ? previous.queueItems
      : Object.freeze([...reading.queueItems]);
  const next: EngineSnapshot = { ...reading, queueItems: queue, activeQueue: queue };
  if (previous && (Object.keys(next) as Array<keyof EngineSnapshot>).every((key) => Object.is(previous[key], next[key]))) {
    return previous;
  }
  return Object.freeze(next);
}
