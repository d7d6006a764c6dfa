// The playback position as a store of its own. It changes four times a second
// while music plays, so only the components that show it subscribe to it, each
// through a selector: a component re-renders only when what it shows changes
// (the second on a label, the current lyric line), not at every time report.
// While the page is hidden (the window minimised, hidden or covered) the
// displays hold where they were: nothing there can be seen, and every render
// would be work for nothing.

import { useCallback, useRef, useSyncExternalStore } from "react";

/** Where the position is read: the engine service, or a stand-in in tests. */
export interface PlaybackClock {
  /** Calls `listener` after every engine change, the position among them. */
  subscribe(listener: () => void): () => void;
  /** Seconds into the current track. */
  readonly playbackTime: number;
}

/** `select` of the playback position; re-renders the caller only when its answer changes. */
export function usePlaybackTime<T>(clock: PlaybackClock, select: (seconds: number) => T): T {
  const held = useRef(clock.playbackTime);
  const subscribe = useCallback(
    (listener: () => void) => {
      const onChange = () => {
        if (!pageHidden()) listener();
      };
      document.addEventListener("visibilitychange", onChange);
      const stop = clock.subscribe(onChange);
      return () => {
        stop();
        document.removeEventListener("visibilitychange", onChange);
      };
    },
    [clock],
  );
  return useSyncExternalStore(subscribe, () => {
    if (!pageHidden()) held.current = clock.playbackTime;
    return select(held.current);
  });
}

const pageHidden = () => document.visibilityState === "hidden";
