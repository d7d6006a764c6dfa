import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLanguage } from "../test/fakes/language";
import { Header, type HeaderProps } from "./Header";
import type { Tab } from "./viewTable";

function Harness(props: Partial<HeaderProps> & { tab?: Tab }) {
  const [text, setText] = useState("");
  return (
    <Header
      currentTab={props.tab ?? "browse"}
      isSubViewActive={false}
      isLyricsOpen={false}
      onTabChange={props.onTabChange ?? vi.fn()}
      onOpenSettings={vi.fn()}
      searchText={text}
      onSearchTextChange={setText}
      onSearchSubmit={props.onSearchSubmit ?? vi.fn()}
      fetchSuggestions={props.fetchSuggestions ?? (async () => [])}
      statusText="准备就绪"
      searchFocusRequest={props.searchFocusRequest}
    />
  );
}

const box = () => screen.getByRole("searchbox");

describe("Header search", () => {
  beforeEach(async () => {
    await useLanguage("zh-Hans");
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("submits the trimmed text and ignores blanks", () => {
    const onSearchSubmit = vi.fn();
    render(<Harness onSearchSubmit={onSearchSubmit} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "   " } });
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(onSearchSubmit).not.toHaveBeenCalled();
    fireEvent.change(box(), { target: { value: "  mira  " } });
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(onSearchSubmit).toHaveBeenCalledExactlyOnceWith("mira");
  });

  it("Enter before the delay leaves no suggestion list behind", async () => {
    const fetchSuggestions = vi.fn(async (q: string) => [`${q} live`]);
    render(<Harness fetchSuggestions={fetchSuggestions} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "mi" } });
    await act(async () => vi.advanceTimersByTime(300));
    expect(screen.getByTestId("search-suggestions")).toHaveTextContent("mi live");

    fireEvent.change(box(), { target: { value: "mir" } });
    fireEvent.keyDown(box(), { key: "Enter" });
    fireEvent.focus(box());
    await act(async () => vi.advanceTimersByTime(1000));
    expect(screen.queryByTestId("search-suggestions")).toBeNull();
    expect(fetchSuggestions).toHaveBeenCalledTimes(1);
  });

  it("choosing a suggestion submits it", async () => {
    const onSearchSubmit = vi.fn();
    render(<Harness onSearchSubmit={onSearchSubmit} fetchSuggestions={async () => ["mira solen"]} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "mira" } });
    await act(async () => vi.advanceTimersByTime(300));
    fireEvent.click(screen.getByRole("button", { name: "mira solen" }));
    expect(onSearchSubmit).toHaveBeenCalledWith("mira solen");
    expect(box()).toHaveValue("mira solen");
    expect(screen.queryByTestId("search-suggestions")).toBeNull();
  });

  it("↓ and ↑ walk the suggestions (round through the typed text) and Enter takes the one chosen", async () => {
    const onSearchSubmit = vi.fn();
    render(<Harness onSearchSubmit={onSearchSubmit} fetchSuggestions={async () => ["mira solen", "mira live"]} />);
    fireEvent.focus(box());
    fireEvent.change(box(), { target: { value: "mira" } });
    await act(async () => vi.advanceTimersByTime(300));
    const chosen = () => screen.queryAllByRole("option", { selected: true }).map((option) => option.textContent);
    expect(chosen()).toEqual([]);
    for (const [key, expected] of [
      ["ArrowDown", ["mira solen"]],
      ["ArrowDown", ["mira live"]],
      ["ArrowDown", []],
      ["ArrowUp", ["mira live"]],
    ] as const) {
      fireEvent.keyDown(box(), { key });
      expect(chosen()).toEqual(expected);
    }
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(onSearchSubmit).toHaveBeenCalledExactlyOnceWith("mira live");
    expect(box()).toHaveValue("mira live");
  });

  it("the settings button drops its tooltip once pressed, until the pointer leaves it", () => {
    render(<Harness />);
    const settings = screen.getByRole("button", { name: "偏好设置与账户" });
    expect(settings).toHaveAttribute("title", "偏好设置与账户");
    fireEvent.click(settings);
    expect(settings).not.toHaveAttribute("title");
    fireEvent.mouseLeave(settings);
    expect(settings).toHaveAttribute("title", "偏好设置与账户");
  });

  it("a new focus request puts the caret in the box", () => {
    const view = render(<Harness />);
    expect(box()).not.toHaveFocus();
    view.rerender(<Harness searchFocusRequest={1} />);
    expect(box()).toHaveFocus();
  });

  it.each<[Tab, boolean]>([
    ["search", true],
    ["playlists", false],
  ])("clearing on the %s tab returns to browse: %s", (tab, returns) => {
    const onTabChange = vi.fn();
    render(<Harness tab={tab} onTabChange={onTabChange} />);
    fireEvent.change(box(), { target: { value: "x" } });
    fireEvent.click(screen.getByRole("button", { name: "清空并收起" }));
    expect(box()).toHaveValue("");
    if (returns) expect(onTabChange).toHaveBeenCalledWith("browse");
    else expect(onTabChange).not.toHaveBeenCalled();
  });
});
