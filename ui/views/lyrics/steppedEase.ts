// The lyric lines' emphasis, and the scroll that centres the current line,
// follow the fluid curve (cubic-bezier(0.22, 1, 0.36, 1)) of 0.4 s in steps of
// 0.1 s, at the curve's values half way through each step. Each frame of a
// change redraws the lyrics column under its fading mask, which costs some
// 30 ms where the web view draws in software. The curve is nearly home after
// its first tenth of a second and within 1 % of it after the third, so the
// third step goes all the way: a fourth would move the scroll by less than a
// pixel at the price of a whole frame. An engine that reads no linear() easing
// keeps the smooth curve and the smooth scroll.

import { cubicBezier } from "../../foundation/components/cubicBezier";

const STEP_MS = 100;
const fluid = cubicBezier(0.22, 1, 0.36, 1);
const FLUID_STEPS = [fluid(0.125), fluid(0.375), 1].map((value) => Number(value.toFixed(2)));

/** How long a stepped change takes. */
export const STEPPED_DURATION_MS = FLUID_STEPS.length * STEP_MS;

/** The stepped curve as a CSS easing. */
export const steppedFluidEasing = `linear(${FLUID_STEPS.map((value, index) => {
  const percent = (at: number) => `${Number(((at / FLUID_STEPS.length) * 100).toFixed(2))}%`;
  return `${value} ${percent(index)}, ${value} ${percent(index + 1)}`;
}).join(", ")})`;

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
