import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FLUID_STEPS, inSteps } from "./steppedEase";

describe("the stepped change of the current lyric line", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("samples the fluid curve half way through each tenth of a second and ends at home", () => {
    expect(FLUID_STEPS).toEqual([0.48, 0.9, 1]);
  });

  it("draws at once, then every 0.1 s, and tells whether a stop cut it short", () => {
    const seen: number[] = [];
    const stopLate = inSteps((progress) => seen.push(progress));
    vi.advanceTimersByTime(1000);
    expect(seen).toEqual([0.48, 0.9, 1]);
    expect(vi.getTimerCount()).toBe(0);
    expect(stopLate()).toBe(false);

    seen.length = 0;
    const stopEarly = inSteps((progress) => seen.push(progress));
    vi.advanceTimersByTime(100);
    expect(stopEarly()).toBe(true);
    vi.advanceTimersByTime(1000);
    expect(seen).toEqual([0.48, 0.9]);
  });
});
