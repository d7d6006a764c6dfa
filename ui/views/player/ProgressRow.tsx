import { useState, type KeyboardEvent, type PointerEvent } from "react";
import { usePlaybackTime, type PlaybackClock } from "../../engine/playbackClock";
import { formatTime } from "../common/formatTime";
import { SEEK_KEY_STEPS, sliderKeyTarget } from "./sliderKeys";

export interface ProgressRowProps {
  clock: PlaybackClock;
  /** Seconds; 0 when unknown. */
  total: number;
  /** False while no track is loaded: the keys then seek nowhere. */
  canSeek: boolean;
  onSeek: (seconds: number) => void;
}

/**
 * The player bar's progress: elapsed time, the bar and the total. The only
 * part of the bar that follows the playback position, so the rest of the bar
 * does not render at every time report. It moves once a second, with the
 * elapsed time, and without a transition: the bar lies on the glass player
 * bar, whose backdrop blur is drawn again with every change beneath it, and a
 * second of a song is a pixel or two of the bar. The bar is a small layer of
 * its own (motion-layer), so a step redraws the bar alone, and the fill moves
 * by a transform rather than changing width, so a step redraws no layout.
 */
export function ProgressRow({ clock, total, canSeek, onSeek }: ProgressRowProps) {
  const second = usePlaybackTime(clock, Math.floor);
  const [dragValue, setDragValue] = useState<number | null>(null);
  const shown = dragValue ?? second;
  const percent = total > 0 ? Math.min(100, Math.max(0, (shown / total) * 100)) : 0;

  const releaseSeek = (e: PointerEvent<HTMLInputElement>) => {
    try {
      e.currentTarget.releasePointerCapture(e.pointerId);
    } catch {
      // The capture may already be gone; the seek goes ahead all the same.
    }
    const target = dragValue ?? Number(e.currentTarget.value);
    setDragValue(null);
    onSeek(target);
  };

  // Keys seek at once; only a pointer drag holds the shown time.
  const seekByKey = (e: KeyboardEvent<HTMLInputElement>) => {
    const target = sliderKeyTarget(e.key, dragValue ?? clock.playbackTime, total, SEEK_KEY_STEPS);
    if (target === null || !canSeek) return;
    e.preventDefault();
    onSeek(target);
  };

  return (
    <div className="flex w-full max-w-xl items-center gap-3 font-mono text-[11px] text-fg-muted tabular-nums">
      <span data-testid="time-elapsed" className="w-10 text-right">
        {formatTime(shown)}
      </span>
      <div className="motion-layer group relative h-1.5 flex-1 overflow-hidden rounded-full bg-divider">
        <div
          data-testid="progress-fill"
          data-percent={percent}
          className="bg-brand-gradient absolute inset-0 rounded-full"
          style={{ transform: `translateX(${percent - 100}%)` }}
        />
        <input
          type="range"
          aria-label="progress"
          min={0}
          max={total > 0 ? total : 100}
          step="any"
          value={shown}
          onPointerDown={(e) => {
            e.currentTarget.setPointerCapture(e.pointerId);
            setDragValue(Number(e.currentTarget.value));
          }}
          onChange={(e) => setDragValue(Number(e.currentTarget.value))}
          onPointerUp={releaseSeek}
          onKeyDown={seekByKey}
          className="absolute -inset-y-2 inset-x-0 w-full cursor-pointer opacity-0"
        />
      </div>
      <span data-testid="time-total" className="w-10">
        {formatTime(total)}
      </span>
    </div>
  );
}
