import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { scrollInSteps, steppedFluidEasing } from "./steppedEase";

describe("the stepped scroll to the current line", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("eases the lines on the same steps, held for a third each", () => {
    expect(steppedFluidEasing).toBe("linear(0.48 0%, 0.48 33.33%, 0.9 33.33%, 0.9 66.67%, 1 66.67%, 1 100%)");
  });

  it("moves at once, then every 0.1 s along the fluid curve, and stops where it is when cancelled", () => {
    const box = document.createElement("div");
    let position = 100;
    Object.defineProperty(box, "scrollTop", { get: () => position, set: (value: number) => (position = value) });

    const seen: number[] = [];
    scrollInSteps(box, 300);
    seen.push(position);
    for (let i = 0; i < 3; i += 1) {
      vi.advanceTimersByTime(100);
      seen.push(position);
    }
    expect(seen).toEqual([196, 280, 300, 300]);
    expect(vi.getTimerCount()).toBe(0);

    const cancel = scrollInSteps(box, 100);
    vi.advanceTimersByTime(100);
    cancel();
    vi.advanceTimersByTime(1000);
    expect(position).toBe(120);
  });
});
