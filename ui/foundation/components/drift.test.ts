import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DRIFT_A, DRIFT_STEP_MS, easeInOut, poseAt, startDrift } from "./drift";

describe("the backdrop's drift", () => {
  it.each([
    [0, DRIFT_A.poses[0]],
    [DRIFT_A.periodMs / 2, DRIFT_A.poses[1]],
    [DRIFT_A.periodMs, DRIFT_A.poses[2]],
    // The way back: alternate direction.
    [DRIFT_A.periodMs * 1.5, DRIFT_A.poses[1]],
    [DRIFT_A.periodMs * 2, DRIFT_A.poses[0]],
  ])("is at the keyframe's pose at %s ms", (elapsed, pose) => {
    const found = poseAt(DRIFT_A, elapsed);
    for (const key of ["x", "y", "scale", "rotate"] as const) expect(found[key]).toBeCloseTo(pose[key], 5);
  });

  it("eases in and out between poses, as CSS ease-in-out", () => {
    expect(easeInOut(0)).toBeCloseTo(0, 5);
    expect(easeInOut(0.5)).toBeCloseTo(0.5, 5);
    expect(easeInOut(1)).toBeCloseTo(1, 5);
    expect(easeInOut(0.1)).toBeLessThan(0.1);
    expect(easeInOut(0.9)).toBeGreaterThan(0.9);
  });

  describe("stepping", () => {
    let hidden = false;
    let reduced = false;
    const motionListeners = new Set<() => void>();
    beforeEach(() => {
      vi.useFakeTimers();
      hidden = false;
      reduced = false;
      vi.spyOn(document, "visibilityState", "get").mockImplementation(() => (hidden ? "hidden" : "visible"));
      window.matchMedia = ((query: string) => ({
        get matches() {
          return query.includes("reduced-motion") && reduced;
        },
        addEventListener: (_: string, listener: () => void) => motionListeners.add(listener),
        removeEventListener: (_: string, listener: () => void) => motionListeners.delete(listener),
      })) as unknown as typeof window.matchMedia;
    });
    afterEach(() => {
      vi.useRealTimers();
      motionListeners.clear();
    });

    it("steps a few times a second, holds while hidden and rests at the start for reduced motion", () => {
      const steps: number[] = [];
      const stop = startDrift((elapsed) => steps.push(elapsed));
      expect(steps).toEqual([0, 0]);
      vi.advanceTimersByTime(DRIFT_STEP_MS * 4);
      expect(steps).toHaveLength(6);
      expect(steps.at(-1)).toBeCloseTo(DRIFT_STEP_MS * 4, -1);

      hidden = true;
      document.dispatchEvent(new Event("visibilitychange"));
      const held = steps.length;
      vi.advanceTimersByTime(10_000);
      expect(steps).toHaveLength(held);
      hidden = false;
      document.dispatchEvent(new Event("visibilitychange"));
      // It resumes where it stopped, not 10 s further on.
      expect(steps.at(-1)).toBeCloseTo(DRIFT_STEP_MS * 4, -1);

      reduced = true;
      motionListeners.forEach((listener) => listener());
      expect(steps.at(-1)).toBe(0);
      const still = steps.length;
      vi.advanceTimersByTime(10_000);
      expect(steps).toHaveLength(still);

      stop();
      reduced = false;
      motionListeners.forEach((listener) => listener());
      vi.advanceTimersByTime(10_000);
      expect(steps).toHaveLength(still);
    });
  });
});
