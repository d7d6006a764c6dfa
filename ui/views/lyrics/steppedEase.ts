// The lyric lines' emphasis, and the scroll that centres the current line,
// follow the fluid curve (cubic-bezier(0.22, 1, 0.36, 1)) over 0.4 s in four
// steps of 0.1 s, at the curve's values half way through each step. Each frame
// of a change redraws the lyrics column under its fading mask, which costs
// most of a core where the web view draws in software, and the curve is
// nearly home after its first tenth of a second. An engine that reads no
// linear() easing keeps the smooth curve and the smooth scroll.

const FLUID_STEPS = [0.48, 0.9, 0.99, 1] as const;
const STEP_MS = 100;

/** The stepped curve as a CSS easing. */
export const steppedFluidEasing = `linear(${FLUID_STEPS.map((value, index) => `${value} ${index * 25}%, ${value} ${(index + 1) * 25}%`).join(", ")})`;

/** Whether this engine eases the lines in steps (and so the scroll steps along). */
export const easesInSteps = typeof CSS !== "undefined" && typeof CSS.supports === "function" && CSS.supports("transition-timing-function", steppedFluidEasing);

/** Scrolls `box` to `top` along the stepped curve; the returned cancel stops it where it is. */
export function scrollInSteps(box: HTMLElement, top: number): () => void {
  const from = box.scrollTop;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const step = (index: number) => {
    box.scrollTop = from + (top - from) * FLUID_STEPS[index];
    timer = index + 1 < FLUID_STEPS.length ? setTimeout(() => step(index + 1), STEP_MS) : null;
  };
  step(0);
  return () => {
    if (timer !== null) clearTimeout(timer);
  };
}
