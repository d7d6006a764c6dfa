import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BEAT_MS, onBeat, steppedStyle, triangle } from "./beat";

describe("the shared beat", () => {
  let hidden = false;
  beforeEach(() => {
    vi.useFakeTimers();
    hidden = false;
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => (hidden ? "hidden" : "visible"));
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("runs one timer for all listeners, hands them the same beat, rests while hidden and stops with the last", () => {
    const a: number[] = [];
    const b: number[] = [];
    vi.advanceTimersByTime(BEAT_MS / 3);
    const stopA = onBeat((beat) => a.push(beat));
    const stopB = onBeat((beat) => b.push(beat));
    expect(vi.getTimerCount()).toBe(1);
    vi.advanceTimersByTime(BEAT_MS * 5);
    expect(a).toHaveLength(5);
    expect(b).toEqual(a);
    expect(a.every((beat) => beat % BEAT_MS === 0)).toBe(true);

    hidden = true;
    vi.advanceTimersByTime(BEAT_MS * 10);
    expect(a).toHaveLength(5);
    expect(vi.getTimerCount()).toBe(0);
    hidden = false;
    document.dispatchEvent(new Event("visibilitychange"));
    vi.advanceTimersByTime(BEAT_MS * 2);
    expect(a).toHaveLength(7);

    stopA();
    stopB();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("keeps a style at its stepped value while the element is in sight, until it goes", () => {
    const element = document.createElement("span");
    document.body.append(element);
    element.getClientRects = () => ({ length: 1 }) as DOMRectList;
    const detach = steppedStyle("opacity", (beat) => String(triangle(4 * BEAT_MS, beat)))(element);
    const seen = new Set<string>();
    for (let i = 0; i < 8; i += 1) {
      vi.advanceTimersByTime(BEAT_MS);
      seen.add(element.style.opacity);
    }
    expect([...seen].sort()).toEqual(["0", "0.5", "1"]);

    // Out of sight, each beat (which would change the value) writes nothing.
    element.style.visibility = "hidden";
    const held = element.style.opacity;
    for (let i = 0; i < 2; i += 1) {
      vi.advanceTimersByTime(BEAT_MS);
      expect(element.style.opacity).toBe(held);
    }
    element.style.visibility = "";
    vi.advanceTimersByTime(BEAT_MS);
    expect(element.style.opacity).not.toBe(held);

    detach?.();
    element.remove();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("holds decorative motion at its still moment for reduced motion, and turns a spinner all the same", () => {
    vi.spyOn(window, "matchMedia").mockImplementation((query) => ({ matches: query.includes("reduced-motion") }) as MediaQueryList);
    const bar = document.createElement("span");
    const spinner = document.createElement("span");
    document.body.append(bar, spinner);
    bar.getClientRects = spinner.getClientRects = () => ({ length: 1 }) as DOMRectList;
    const value = (beat: number) => String(triangle(4 * BEAT_MS, beat));
    const detachBar = steppedStyle("opacity", value, BEAT_MS)(bar);
    const detachSpinner = steppedStyle("opacity", value)(spinner);
    const barSeen = new Set<string>();
    const spinnerSeen = new Set<string>();
    for (let i = 0; i < 8; i += 1) {
      vi.advanceTimersByTime(BEAT_MS);
      barSeen.add(bar.style.opacity);
      spinnerSeen.add(spinner.style.opacity);
    }
    expect([...barSeen]).toEqual(["0.5"]);
    expect(spinnerSeen.size).toBe(3);
    detachBar?.();
    detachSpinner?.();
    bar.remove();
    spinner.remove();
  });

  it.each([
    [800, 0, 0],
    [800, 200, 0.5],
    [800, 400, 1],
    [800, 600, 0.5],
    [700, 1400, 0],
    [700, 350, 1],
    [900, -225, 0.5],
  ])("a cycle of %s ms is at %s ms %s of the way up", (period, at, expected) => {
    expect(triangle(period, at)).toBeCloseTo(expected, 5);
  });
});
