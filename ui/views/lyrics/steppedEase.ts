// A change of the current lyric line moves the scroll that centres it and the
// emphasis of the lines about it along the fluid curve
// (cubic-bezier(0.22, 1, 0.36, 1)) of 0.4 s, in steps of 0.1 s at the curve's
// values half way through each step. Both are written by the page in the same
// task, so each step is one frame: where the web view draws in software, a
// frame redraws the lyrics column under its fading mask, some 30 ms. The curve
// is within 1 % of home after the third step, so the third goes all the way: a
// fourth would move the scroll by less than a pixel at the price of a frame.

import { cubicBezier } from "../../foundation/components/cubicBezier";

const STEP_MS = 100;
const fluid = cubicBezier(0.22, 1, 0.36, 1);
export const FLUID_STEPS = [fluid(0.125), fluid(0.375), 1].map((value) => Number(value.toFixed(2)));

/**
 * Calls `draw` with the progress of each step (0..1 along the curve): the
 * first at once, the others every 0.1 s. The returned stop answers whether it
 * cut the change short (steps were still to come).
 */
export function inSteps(draw: (progress: number) => void): () => boolean {
  let timer: ReturnType<typeof setTimeout> | null = null;
  const step = (index: number) => {
    draw(FLUID_STEPS[index]);
    timer = index + 1 < FLUID_STEPS.length ? setTimeout(() => step(index + 1), STEP_MS) : null;
  };
  step(0);
  return () => {
    if (timer === null) return false;
    clearTimeout(timer);
    timer = null;
    return true;
  };
}
