// The playback position as a store of its own. It changes four times a second
// while music plays, so only the components that show it subscribe to it, each
// through a selector: a component re-renders only when what it shows changes
// (the second on a label, the current lyric line), not at every time report.

import { useCallback, useSyncExternalStore } from "react";

/** Where the position is read: the engine service, or a stand-in in tests. */
export interface PlaybackClock {
  /** Calls `listener` after every engine change, the position among them. */
  subscribe(listener: () => void): () => void;
  /** Seconds into the current track. */
  readonly playbackTime: number;
}

/** `select` of the playback position; re-renders the caller only when its answer changes. */
export function usePlaybackTime<T>(clock: PlaybackClock, select: (seconds: number) => T): T {
  const subscribe = useCallback((listener: () => void) => clock.subscribe(listener), [clock]);
  return useSyncExternalStore(subscribe, () => select(clock.playbackTime));
}
