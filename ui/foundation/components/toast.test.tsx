import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { toast, ToastArea } from "./toast";

/** Lets time pass in small steps, so that renders and effects run between the timers they start. */
async function elapse(ms: number) {
  for (let passed = 0; passed < ms; passed += 100) {
    await act(async () => vi.advanceTimersByTime(100));
  }
}

// Toasts live in one module-wide list: clear it out completely between tests.
afterEach(async () => {
  act(() => {
    toast.dismiss();
  });
  await elapse(1000);
  vi.useRealTimers();
});

describe("toast", () => {
  it("copies the title and description, and shows the check mark for two seconds", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    render(<ToastArea />);
    act(() => {
      toast.error("喜爱失败", { description: "网络错误" });
    });

    await user.click(await screen.findByRole("button", { name: "Copy the message" }));
    expect(await navigator.clipboard.readText()).toBe("喜爱失败\n网络错误");
    expect(screen.getByRole("button", { name: "Copied" })).toBeInTheDocument();
    await elapse(2000);
    expect(screen.getByRole("button", { name: "Copy the message" })).toHaveAttribute("title", "Copy the message");
  });

  it("closes success and error toasts after five seconds, keeps loading ones, and closes any at once on request", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    render(<ToastArea />);
    act(() => {
      toast.success("已添加");
      toast.error("播放失败");
      toast.loading("正在加载");
    });
    expect(await screen.findByText("已添加")).toBeInTheDocument();
    expect(screen.getByText("播放失败")).toBeInTheDocument();
    await elapse(6000);
    expect(screen.queryByText("已添加")).toBeNull();
    expect(screen.queryByText("播放失败")).toBeNull();
    expect(screen.getByText("正在加载")).toBeInTheDocument();

    act(() => {
      toast.error("喜爱失败");
    });
    await user.click(within(await screen.findByRole("alert")).getByRole("button", { name: "Close" }));
    await elapse(1000);
    expect(screen.queryByText("喜爱失败")).toBeNull();
  });
});
