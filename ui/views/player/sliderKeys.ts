// Keyboard steps of the player bar's sliders: the arrow keys move by a small
// step, Page Up and Page Down by a large one, Home and End to the ends.

export interface SliderSteps {
  small: number;
  large: number;
}

/** Progress bar, in seconds. */
export const SEEK_KEY_STEPS: SliderSteps = { small: 5, large: 30 };
/** Volume, 0 to 1. */
export const VOLUME_KEY_STEPS: SliderSteps = { small: 0.05, large: 0.1 };

/** The value a key moves a slider to (clamped to 0..max), or null for any other key. */
export function sliderKeyTarget(key: string, value: number, max: number, steps: SliderSteps): number | null {
  const delta: Record<string, number> = {
    ArrowRight: steps.small,
    ArrowUp: steps.small,
    ArrowLeft: -steps.small,
    ArrowDown: -steps.small,
    PageUp: steps.large,
    PageDown: -steps.large,
    Home: -Infinity,
    End: Infinity,
  };
  if (!(key in delta)) return null;
  const target = value + delta[key];
  const upper = max > 0 ? max : Infinity;
  return Math.round(Math.min(upper, Math.max(0, target)) * 1000) / 1000;
}
