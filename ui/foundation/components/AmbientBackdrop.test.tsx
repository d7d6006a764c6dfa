import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AmbientBackdrop } from "./AmbientBackdrop";
import { DRIFT_STEP_MS } from "./drift";

/** Image decoding under the test's control: each source resolves when the test says so. */
const pending = new Map<string, () => void>();

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(1);
  Object.defineProperty(HTMLImageElement.prototype, "decode", {
    configurable: true,
    value(this: HTMLImageElement) {
      return new Promise<void>((resolve) => pending.set(this.src, resolve));
    },
  });
});

afterEach(() => {
  pending.clear();
  vi.useRealTimers();
  delete (HTMLImageElement.prototype as { decode?: unknown }).decode;
});

const art = (name: string) => `https://art/${name}/{w}x{h}.jpg`;
const sized = (name: string) => `https://art/${name}/200x200.jpg`;

async function finishLoading(name: string) {
  await act(async () => {
    pending.get(sized(name))?.();
  });
}

function shownLayers() {
  return ["A", "B"]
    .map((layer) => screen.getByTestId(`backdrop-layer-${layer}`))
    .filter((el) => el.dataset.src)
    .map((el) => ({ src: el.dataset.src, opacity: el.style.opacity, z: el.style.zIndex }));
}

describe("AmbientBackdrop", () => {
  it("shows the first artwork at once and cross-fades to a new one after it has loaded", async () => {
    const { rerender } = render(<AmbientBackdrop artworkUrl={art("one")} />);
    expect(shownLayers()).toEqual([{ src: sized("one"), opacity: "1", z: "2" }]);

    rerender(<AmbientBackdrop artworkUrl={art("two")} />);
    expect(shownLayers()).toHaveLength(1);

    await finishLoading("two");
    expect(shownLayers()).toEqual([
      { src: sized("one"), opacity: "1", z: "1" },
      { src: sized("two"), opacity: "0", z: "2" },
    ]);
    await act(async () => vi.advanceTimersByTime(20));
    expect(shownLayers()[1].opacity).toBe("1");
    await act(async () => vi.advanceTimersByTime(1050));
    expect(shownLayers()).toEqual([{ src: sized("two"), opacity: "1", z: "2" }]);
  });

  it("ends on the last of three quick changes, whatever order the images load in", async () => {
    const { rerender } = render(<AmbientBackdrop artworkUrl={art("one")} />);
    rerender(<AmbientBackdrop artworkUrl={art("two")} />);
    rerender(<AmbientBackdrop artworkUrl={art("three")} />);
    rerender(<AmbientBackdrop artworkUrl={art("four")} />);
    await finishLoading("four");
    await finishLoading("two");
    await finishLoading("three");
    await act(async () => vi.advanceTimersByTime(2000));
    expect(shownLayers()).toEqual([{ src: sized("four"), opacity: "1", z: expect.any(String) }]);
  });

  it("cancels a pending hand-over when a newer image is ready", async () => {
    const { rerender } = render(<AmbientBackdrop artworkUrl={art("one")} />);
    rerender(<AmbientBackdrop artworkUrl={art("two")} />);
    await finishLoading("two");
    await act(async () => vi.advanceTimersByTime(500));
    rerender(<AmbientBackdrop artworkUrl={art("three")} />);
    await finishLoading("three");
    await act(async () => vi.advanceTimersByTime(700));
    // The hand-over of "two" would have emptied "one"'s layer, which now holds "three".
    expect(shownLayers().map((layer) => layer.src)).toContain(sized("three"));
    await act(async () => vi.advanceTimersByTime(400));
    expect(shownLayers()).toEqual([{ src: sized("three"), opacity: "1", z: "2" }]);
  });

  it("keeps the backdrop when the artwork goes away", async () => {
    const { rerender } = render(<AmbientBackdrop artworkUrl={art("one")} />);
    rerender(<AmbientBackdrop artworkUrl={null} />);
    await act(async () => vi.advanceTimersByTime(2000));
    expect(shownLayers()).toEqual([{ src: sized("one"), opacity: "1", z: "2" }]);
  });

  it.each([
    ["drawn in software, holds while nothing plays and drifts on from there once music plays", true],
    ["on a GPU, drifts whether or not music plays", false],
  ])("the drift %s", async (_, software) => {
    document.documentElement.classList.toggle("software-drawing", software);
    const transform = () => document.querySelector<HTMLElement>('[data-drift="0"]')?.style.transform;
    const { rerender } = render(<AmbientBackdrop artworkUrl={art("one")} playing={false} />);
    await act(async () => vi.advanceTimersByTime(DRIFT_STEP_MS * 3));
    const paused = transform();
    await act(async () => vi.advanceTimersByTime(DRIFT_STEP_MS * 3));
    expect(transform() === paused).toBe(software);

    rerender(<AmbientBackdrop artworkUrl={art("one")} playing />);
    expect(transform()).toBe(software ? paused : transform());
    await act(async () => vi.advanceTimersByTime(DRIFT_STEP_MS * 3));
    expect(transform()).not.toBe(paused);
  });

  it("clears its timers when removed", async () => {
    const { rerender, unmount } = render(<AmbientBackdrop artworkUrl={art("one")} />);
    rerender(<AmbientBackdrop artworkUrl={art("two")} />);
    await finishLoading("two");
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
