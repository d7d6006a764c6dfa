import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FLUID_STEPS, inSteps } from "./steppedEase";

describe("the stepped change of the current lyric line", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("samples the fluid curve half way through each tenth of a second and ends at home", () => {
    expect(FLUID_STEPS).toEqual([0.48, 0.9, 1]);
  });

  it("draws at once, then every 0.1 s, and goes home at once when finished early", () => {
    const seen: number[] = [];
    inSteps((progress) => seen.push(progress));
    vi.advanceTimersByTime(1000);
    expect(seen).toEqual([0.48, 0.9, 1]);
    expect(vi.getTimerCount()).toBe(0);

    seen.length = 0;
    const finish = inSteps((progress) => seen.push(progress));
    vi.advanceTimersByTime(100);
    finish();
    vi.advanceTimersByTime(1000);
    finish();
    expect(seen).toEqual([0.48, 0.9, 1]);
  });
});
