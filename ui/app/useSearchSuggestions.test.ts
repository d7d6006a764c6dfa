import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSearchSuggestions } from "./useSearchSuggestions";

function setup(fetch: (q: string) => Promise<string[]>) {
  const fetchSuggestions = vi.fn(fetch);
  const hook = renderHook(({ text, focused }) => useSearchSuggestions(text, focused, fetchSuggestions), {
    initialProps: { text: "", focused: true },
  });
  return { ...hook, fetchSuggestions };
}

describe("useSearchSuggestions", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("asks 300 ms after the last change, with the trimmed text", async () => {
    const { result, rerender, fetchSuggestions } = setup(async (q) => [`${q} one`, `${q} two`]);
    rerender({ text: "m", focused: true });
    act(() => vi.advanceTimersByTime(200));
    rerender({ text: " mi ", focused: true });
    act(() => vi.advanceTimersByTime(299));
    expect(fetchSuggestions).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(fetchSuggestions).toHaveBeenCalledExactlyOnceWith("mi");
    expect(result.current.visible).toBe(true);
    expect(result.current.suggestions).toEqual(["mi one", "mi two"]);

    rerender({ text: "mi", focused: false });
    expect(result.current.visible).toBe(false);
    rerender({ text: "  ", focused: true });
    expect(result.current.suggestions).toEqual([]);
  });

  it("uses only the latest request's answer", async () => {
    const pending: Array<(list: string[]) => void> = [];
    const { result, rerender } = setup(() => new Promise((resolve) => pending.push(resolve)));
    rerender({ text: "a", focused: true });
    act(() => vi.advanceTimersByTime(300));
    rerender({ text: "ab", focused: true });
    act(() => vi.advanceTimersByTime(300));
    await act(async () => pending[1](["ab!"]));
    await act(async () => pending[0](["a!"]));
    expect(result.current.suggestions).toEqual(["ab!"]);
  });

  it("after a submit no answer reopens the list until the user types again", async () => {
    const pending: Array<(list: string[]) => void> = [];
    const { result, rerender, fetchSuggestions } = setup(() => new Promise((resolve) => pending.push(resolve)));
    rerender({ text: "abc", focused: true });
    act(() => vi.advanceTimersByTime(300));
    act(() => result.current.suppress()); // Enter after the request left
    await act(async () => pending[0](["late"]));
    expect(result.current.visible).toBe(false);

    rerender({ text: "abc", focused: false });
    rerender({ text: "abc", focused: true });
    act(() => vi.advanceTimersByTime(1000));
    expect(fetchSuggestions).toHaveBeenCalledTimes(1);

    act(() => result.current.release());
    rerender({ text: "abcd", focused: true });
    act(() => vi.advanceTimersByTime(300));
    await act(async () => pending[1](["fresh"]));
    expect(result.current.visible).toBe(true);
  });

  it("Enter before the delay means no request at all", () => {
    const { result, rerender, fetchSuggestions } = setup(async () => ["x"]);
    rerender({ text: "quick", focused: true });
    act(() => vi.advanceTimersByTime(100));
    act(() => result.current.suppress());
    act(() => vi.advanceTimersByTime(1000));
    expect(fetchSuggestions).not.toHaveBeenCalled();
  });

  it("logs a failed request and keeps the list", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const answers = [async () => ["kept"], async () => Promise.reject(new Error("x"))];
    const { result, rerender } = setup(() => answers.shift()!());
    rerender({ text: "k", focused: true });
    await act(async () => vi.advanceTimersByTime(300));
    rerender({ text: "ke", focused: true });
    await act(async () => vi.advanceTimersByTime(300));
    expect(result.current.suggestions).toEqual(["kept"]);
    expect(console.error).toHaveBeenCalledWith("[Header suggestions error]", expect.any(Error));
  });
});
