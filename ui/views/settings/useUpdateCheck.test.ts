import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useUpdateCheck } from "./useUpdateCheck";

function setup(check: () => Promise<string | null>, apply: () => Promise<unknown> = async () => null) {
  const checkForUpdates = vi.fn(check);
  const applyUpdate = vi.fn(apply);
  const hook = renderHook(() => useUpdateCheck({ checkForUpdates, applyUpdate }));
  return { ...hook, checkForUpdates, applyUpdate };
}

describe("useUpdateCheck", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("shows up to date for 3 s and a failure for 4 s, then idle", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const answers = [async () => null, async () => Promise.reject(new Error("offline"))];
    const { result } = setup(() => answers.shift()!());

    await act(() => result.current.check());
    expect(result.current.state).toBe("up-to-date");
    act(() => vi.advanceTimersByTime(2999));
    expect(result.current.state).toBe("up-to-date");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.state).toBe("idle");

    await act(() => result.current.check());
    expect(result.current.state).toBe("error");
    expect(console.error).toHaveBeenCalledWith("[Settings] 检查更新失败:", expect.any(Error));
    act(() => vi.advanceTimersByTime(3999));
    expect(result.current.state).toBe("error");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.state).toBe("idle");
  });

  it("a new check cancels the pending reset and a running check ignores presses", async () => {
    let release!: (v: string | null) => void;
    const { result, checkForUpdates } = setup(
      () => (checkForUpdates.mock.calls.length === 1 ? Promise.resolve(null) : new Promise((r) => (release = r))),
    );
    await act(() => result.current.check());
    act(() => vi.advanceTimersByTime(2000));
    act(() => void result.current.check());
    expect(result.current.state).toBe("checking");
    act(() => void result.current.check());
    expect(checkForUpdates).toHaveBeenCalledTimes(2);
    act(() => vi.advanceTimersByTime(5000)); // the first reset timer was cancelled
    expect(result.current.state).toBe("checking");
    await act(async () => release("1.2.0"));
    expect(result.current).toMatchObject({ state: "has-update", version: "1.2.0" });
  });

  it("a failed update returns to has-update; closing keeps a running update", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let fail!: (e: unknown) => void;
    const { result } = setup(
      async () => "2.0.0",
      () => new Promise((_, reject) => (fail = reject)),
    );
    await act(() => result.current.check());
    act(() => void result.current.upgrade());
    expect(result.current.state).toBe("updating");
    act(() => result.current.reset());
    expect(result.current.state).toBe("updating");
    await act(async () => fail("网络错误"));
    expect(result.current.state).toBe("has-update");
    expect(console.error).toHaveBeenCalledWith("[Settings] 更新失败:", "网络错误");
    act(() => result.current.reset());
    expect(result.current).toMatchObject({ state: "idle", version: null });
  });

  it("closing during a check drops its answer and cancels timers", async () => {
    let release!: (v: string | null) => void;
    const { result } = setup(() => new Promise((r) => (release = r)));
    act(() => void result.current.check());
    act(() => result.current.reset());
    await act(async () => release("3.0.0"));
    expect(result.current.state).toBe("idle");
  });
});
