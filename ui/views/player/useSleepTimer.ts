import { useEffect, useEffectEvent, useRef, useState } from "react";
import type { PlaybackClock } from "../../engine/playbackClock";

/** What the user chose: stop after so many minutes, or at the end of the song that is playing. */
export type SleepChoice = { kind: "minutes"; minutes: number } | { kind: "song" };
/** The timer in force: when it ends, or that it waits for the song's end; null when off. */
export type SleepTimer = { kind: "minutes"; minutes: number; endsAt: number } | { kind: "song" } | null;

export const SLEEP_MINUTES = [15, 30, 45, 60] as const;

/**
 * How close to its length the position counts as the song's end. The engine
 * reports the position about four times a second (less often while the
 * window is hidden), and the song must stop before the next one starts.
 */
export const SONG_END_SLACK_S = 1;

/**
 * A sleep timer: `onStop` is called once when it runs out, after the minutes
 * chosen or at the end of the current song (whichever song is current then:
 * one the user skipped to is played to its end). It lives in memory only, so
 * a restart clears it.
 */
export function useSleepTimer(clock: PlaybackClock, total: number, onStop: () => void) {
  const [timer, setTimer] = useState<SleepTimer>(null);
  const stop = useEffectEvent(() => {
    setTimer(null);
    onStop();
  });
  const totalRef = useRef(total);
  useEffect(() => {
    totalRef.current = total;
  }, [total]);

  useEffect(() => {
    if (timer?.kind !== "minutes") return;
    const id = setTimeout(stop, Math.max(0, timer.endsAt - Date.now()));
    return () => clearTimeout(id);
  }, [timer]);

  // Read from the clock itself, not from a display: those hold while the window is hidden.
  useEffect(() => {
    if (timer?.kind !== "song") return;
    const check = () => {
      const length = totalRef.current;
      if (length > 0 && clock.playbackTime >= length - SONG_END_SLACK_S) stop();
    };
    check();
    return clock.subscribe(check);
  }, [timer, clock]);

  const start = (choice: SleepChoice) =>
    setTimer(choice.kind === "song" ? choice : { ...choice, endsAt: Date.now() + choice.minutes * 60_000 });
  return { timer, start, cancel: () => setTimer(null) };
}
