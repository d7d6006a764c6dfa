import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "../../foundation/components/toast";
import { manualClock } from "../../test/fakes/manualClock";
import { useLanguage } from "../../test/fakes/language";
import { SleepTimerButton } from "./SleepTimerButton";

function renderTimer(clock = manualClock(0), total = 200) {
  const onStop = vi.fn();
  const view = render(<SleepTimerButton clock={clock} total={total} onStop={onStop} className="" />);
  return { ...view, onStop, clock };
}

function choose(name: string) {
  fireEvent.click(screen.getByRole("button", { name: "睡眠定时" }));
  fireEvent.click(screen.getByRole("menuitemradio", { name }));
}

const left = () => screen.queryByTestId("sleep-timer-left")?.textContent ?? null;
const minutes = (n: number) => act(async () => vi.advanceTimersByTime(n * 60_000));

beforeEach(async () => {
  await useLanguage("zh-Hans");
  vi.useFakeTimers();
  vi.spyOn(toast, "info").mockReturnValue(0);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("SleepTimerButton", () => {
  it("stops once after the minutes chosen, counting down in the bar; a new choice replaces the old", async () => {
    const { onStop } = renderTimer();
    expect(left()).toBeNull();
    choose("45 分钟");
    expect(left()).toBe("45:00");
    await minutes(1);
    expect(left()).toBe("44:00");
    choose("15 分钟");
    expect(left()).toBe("15:00");
    await minutes(14);
    expect(onStop).not.toHaveBeenCalled();
    await minutes(1);
    expect(onStop).toHaveBeenCalledTimes(1);
    expect(toast.info).toHaveBeenCalledWith("睡眠定时已到，播放已停止");
    expect(left()).toBeNull();
    await minutes(60);
    expect(onStop).toHaveBeenCalledTimes(1);
  });

  it("turned off, or gone with a restart, it stops nothing", async () => {
    const { onStop, unmount } = renderTimer();
    choose("30 分钟");
    fireEvent.click(screen.getByRole("button", { name: "睡眠定时" }));
    expect(screen.getByRole("menuitemradio", { name: "30 分钟" })).toHaveAttribute("aria-checked", "true");
    fireEvent.click(screen.getByRole("menuitem", { name: "关闭定时" }));
    expect(left()).toBeNull();
    await minutes(31);

    choose("60 分钟");
    unmount();
    await minutes(61);
    renderTimer();
    expect(left()).toBeNull();
    await minutes(61);
    expect(onStop).not.toHaveBeenCalled();
  });

  it("at the end of the song stops the one current then, before the next begins", async () => {
    const clock = manualClock(20);
    const { onStop, rerender } = renderTimer(clock, 200);
    choose("本曲播完时");
    expect(left()).toBe("3:00");
    // The user skips to a shorter song: the timer waits for that one's end.
    await act(async () => clock.set(0));
    rerender(<SleepTimerButton clock={clock} total={120} onStop={onStop} className="" />);
    expect(left()).toBe("2:00");
    await act(async () => clock.set(118.5));
    expect(onStop).not.toHaveBeenCalled();
    await act(async () => clock.set(119.25));
    expect(onStop).toHaveBeenCalledTimes(1);
    expect(left()).toBeNull();
    await act(async () => clock.set(119.75));
    expect(onStop).toHaveBeenCalledTimes(1);
  });

  it("offers its choices in English, and the menu closes with Escape", async () => {
    await useLanguage("en");
    renderTimer();
    fireEvent.click(screen.getByRole("button", { name: "Sleep Timer" }));
    expect(screen.getAllByRole("menuitemradio").map((item) => item.textContent)).toEqual([
      "15 Minutes",
      "30 Minutes",
      "45 Minutes",
      "60 Minutes",
      "End of Current Song",
    ]);
    expect(screen.getByRole("menuitemradio", { name: "15 Minutes" })).toHaveFocus();
    fireEvent.keyDown(screen.getByRole("menu"), { key: "ArrowUp" });
    expect(screen.getByRole("menuitemradio", { name: "End of Current Song" })).toHaveFocus();
    fireEvent.keyDown(screen.getByRole("menu"), { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(screen.getByRole("button", { name: "Sleep Timer" })).toHaveFocus();
  });
});
