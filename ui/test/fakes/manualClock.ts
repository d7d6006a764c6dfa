import type { PlaybackClock } from "../../engine/playbackClock";

/** A playback position the test moves by hand; `set` tells the subscribers, as a time report would. */
export function manualClock(seconds = 0): PlaybackClock & { playbackTime: number; set(seconds: number): void } {
  const listeners = new Set<() => void>();
  return {
    playbackTime: seconds,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    set(next) {
      this.playbackTime = next;
      for (const listener of [...listeners]) listener();
    },
  };
}
