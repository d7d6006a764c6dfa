// The playback position as a store of its own. It changes four times a second
// while music plays, so only the components that show it subscribe to it, each
// through a selector: a component re-renders only when what it shows changes
// (the second on a label, the current lyric line), not at every time report.
// A report reaches them on the page's next beat where something moves on it,
// so a new second is drawn in the beat's frame rather than one of its own.

import { useCallback, useSyncExternalStore } from "react";
import { onNextBeat } from "../foundation/components/beat";

/** Where the position is read: the engine service, or a stand-in in tests. */
export interface PlaybackClock {
  /** Calls `listener` after every engine change, the position among them. */
  subscribe(listener: () => void): () => void;
  /** Seconds into the current track. */
  readonly playbackTime: number;
}

/** `select` of the playback position; re-renders the caller only when its answer changes. */
export function usePlaybackTime<T>(clock: PlaybackClock, select: (seconds: number) => T): T {
  const subscribe = useCallback(
    (listener: () => void) => {
      let subscribed = true;
      const tell = () => {
        if (subscribed) listener();
      };
      const unsubscribe = clock.subscribe(() => onNextBeat(tell));
      return () => {
        subscribed = false;
        unsubscribe();
      };
    },
    [clock],
  );
  return useSyncExternalStore(subscribe, () => select(clock.playbackTime));
}
