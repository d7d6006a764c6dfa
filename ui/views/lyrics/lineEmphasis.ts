// How strongly a lyric line shows, by its distance from the current line.

export interface Emphasis {
  opacity: number;
  scale: number;
  shift: number;
}

// Emphasis of a line by its distance from the current one (capped at 3).
const EMPHASIS: readonly Emphasis[] = [
  { opacity: 1, scale: 1.028, shift: 2 },
  { opacity: 0.42, scale: 0.99, shift: 0 },
  { opacity: 0.22, scale: 0.98, shift: 0 },
  { opacity: 0.12, scale: 0.97, shift: 0 },
];
/** The distance from the current line beyond which lines all look the same. */
export const FARTHEST = EMPHASIS.length - 1;

export const emphasisOf = (index: number, current: number) => EMPHASIS[Math.min(FARTHEST, Math.abs(index - current))];
export const transformOf = ({ shift, scale }: Pick<Emphasis, "shift" | "scale">) => `translateX(${shift}px) scale(${scale})`;

/** Writes an emphasis on a line's element. */
export function setEmphasis(line: HTMLElement, emphasis: Emphasis): void {
  line.style.opacity = String(emphasis.opacity);
  line.style.transform = transformOf(emphasis);
}

/** The emphasis `progress` (0..1) of the way from `from` to `to`. */
export function emphasisBetween(from: Emphasis, to: Emphasis, progress: number): Emphasis {
  const mix = (a: number, b: number) => Number((a + (b - a) * progress).toFixed(3));
  return { opacity: mix(from.opacity, to.opacity), scale: mix(from.scale, to.scale), shift: mix(from.shift, to.shift) };
}
