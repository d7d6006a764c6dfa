import { steppedStyle, triangle } from "./beat";

/**
 * Each bar of the equaliser rises from 4 to 14 px and falls back, in cycles of
 * its own. For reduced motion the bars hold at half a second in, at three
 * different heights.
 */
const EQUALIZER_CYCLES_MS = [800, 700, 900];
const equalizerBars = EQUALIZER_CYCLES_MS.map((cycle) =>
  steppedStyle("transform", (beat) => `scaleY(${((4 + 10 * triangle(cycle, beat)) / 14).toFixed(3)})`, 500),
);
/** Three bars rising and falling with the music: the sign that a song plays. */
export function Equalizer() {
  return (
    <span className="motion-layer flex h-3.5 items-end justify-center gap-0.5" aria-hidden="true" data-testid="equalizer">
      {equalizerBars.map((bar, index) => (
        <span key={index} ref={bar} className="h-3.5 w-[3px] origin-bottom rounded-full bg-brand" />
      ))}
    </span>
  );
}
