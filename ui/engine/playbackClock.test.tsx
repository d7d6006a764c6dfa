import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { usePlaybackTime } from "./playbackClock";
import { manualClock } from "../test/fakes/manualClock";

describe("the time displays", () => {
  let hidden = false;
  beforeEach(() => {
    hidden = false;
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => (hidden ? "hidden" : "visible"));
  });
  afterEach(() => vi.restoreAllMocks());

  it("stop while the page is hidden (no render at all) and show the position again once it is visible", () => {
    const clock = manualClock(10);
    let renders = 0;
    function Second() {
      renders += 1;
      return <span data-testid="second">{usePlaybackTime(clock, Math.floor)}</span>;
    }
    render(<Second />);
    act(() => clock.set(11.2));
    expect(screen.getByTestId("second")).toHaveTextContent("11");

    hidden = true;
    act(() => document.dispatchEvent(new Event("visibilitychange")));
    const before = renders;
    for (let second = 12; second < 20; second += 1) act(() => clock.set(second));
    expect(renders).toBe(before);
    expect(screen.getByTestId("second")).toHaveTextContent("11");

    hidden = false;
    act(() => document.dispatchEvent(new Event("visibilitychange")));
    expect(screen.getByTestId("second")).toHaveTextContent("19");
    act(() => clock.set(20));
    expect(screen.getByTestId("second")).toHaveTextContent("20");
  });
});
