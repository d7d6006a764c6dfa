import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { manualClock } from "../../test/fakes/manualClock";
import type { Track } from "../../shared/trackTypes";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { PreferenceKeys } from "../../foundation/preferenceKeys";
import { preferenceStore } from "../../foundation/preferenceStore";
import { clearLyricsCache, fetchLyrics, lyricsCacheKey } from "./fetchLyrics";
import { LyricsView } from "./LyricsView";

const song = (id: string, title: string, duration = 200): Track => ({ id, title, artist: "Mira Solen", duration });

/** The current line 500 px down a 300 px box, 40 px high: centred, the box scrolls to 370. */
function layOutCurrentLineAt500() {
  vi.spyOn(HTMLElement.prototype, "offsetTop", "get").mockImplementation(function (this: HTMLElement) {
    return this.dataset.current ? 500 : 0;
  });
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(40);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
}

let host: FakeHost;
beforeEach(async () => {
  host = installFakeHost();
  await preferenceStore.load();
  await useLanguage("zh-Hans");
  Element.prototype.scrollIntoView = vi.fn();
});
afterEach(() => {
  clearLyricsCache();
  vi.restoreAllMocks();
});

describe("fetchLyrics", () => {
  it("asks the host once per track id and whole-second duration", async () => {
    host.lyrics.set("42", "[00:01.00]one\n[00:02.00]two");
    await fetchLyrics(" 42 ", " Song ", " Artist ", 200.4);
    await fetchLyrics("42", "Song", "Artist", 199.6);
    await fetchLyrics("42", "Song", "Artist", 201);
    await fetchLyrics("42", "Song", "Artist", 0);
    expect(host.callsTo("fetch_qq_lyrics")).toEqual([
      { trackId: "42", title: "Song", artist: "Artist", duration: 200 },
      { trackId: "42", title: "Song", artist: "Artist", duration: 201 },
      { trackId: "42", title: "Song", artist: "Artist", duration: null },
    ]);
    expect(lyricsCacheKey(" 42 ", undefined)).toBe("42_any");
  });

  it("does not cache an empty result and skips a track without a title", async () => {
    host.lyrics.set("7", "[00:01.00]此歌曲为纯音乐，请欣赏");
    expect(await fetchLyrics("7", "Instrumental", "", 100)).toEqual([]);
    expect(await fetchLyrics("7", "Instrumental", "", 100)).toEqual([]);
    expect(await fetchLyrics("8", "  ", "", 100)).toEqual([]);
    expect(host.callsTo("fetch_qq_lyrics")).toHaveLength(2);
  });
});

describe("LyricsView", () => {
  it("highlights the line of the playback time and seeks on a click", async () => {
    host.lyrics.set("1", "[00:15.00]first\n[00:20.00]second\n[00:30.00]third");
    const onSeek = vi.fn();
    const track = song("1", "Morning Tide");
    const clock = manualClock(0);
    render(<LyricsView isOpen onClose={vi.fn()} currentTrack={track} clock={clock} onSeek={onSeek} />);
    expect(screen.getByText("正在匹配并加载同步歌词...")).toBeInTheDocument();
    await screen.findByText("first");
    expect(screen.getByText("first").closest("button")).toHaveAttribute("data-current");

    // The current line is centred in the lyrics box, and only that box scrolls.
    layOutCurrentLineAt500();
    // The view subscribes to the clock in an effect; the new position reaches it once that has run.
    await act(async () => clock.set(20));
    await waitFor(() => expect(screen.getByText("second").closest("button")).toHaveAttribute("data-current"));
    // It steps there with the emphasis: the new line lit up a little at first, fully at the end.
    const second = screen.getByText("second").closest("button")!;
    const box = screen.getByTestId("lyrics-scroll");
    expect(Number(second.style.opacity)).toBeLessThan(1);
    expect(box.scrollTop).toBeLessThan(370);
    await waitFor(() => expect(box.scrollTop).toBe(370));
    expect(second.style.opacity).toBe("1");
    expect(screen.getByText("first").closest("button")!.style.opacity).toBe("0.42");
    expect(Element.prototype.scrollIntoView).not.toHaveBeenCalled();

    fireEvent.click(screen.getByText("third"));
    expect(onSeek).toHaveBeenCalledWith(30);
  });

  it("never shows the earlier track's lyrics after a switch during the fetch", async () => {
    host.lyrics.set("1", "[00:01.00]old words");
    host.lyrics.set("2", "[00:01.00]new words");
    const release = host.hold("fetch_qq_lyrics");
    const props = { isOpen: true, onClose: vi.fn(), clock: manualClock(0), onSeek: vi.fn() };
    const { rerender } = render(<LyricsView {...props} currentTrack={song("1", "Old")} />);
    rerender(<LyricsView {...props} currentTrack={song("2", "New")} />);
    await act(async () => release());
    await screen.findByText("new words");
    expect(screen.queryByText("old words")).toBeNull();
  });

  it("moves to the next line at once for reduced motion", async () => {
    vi.spyOn(window, "matchMedia").mockImplementation((query) => ({ matches: query.includes("reduced-motion") }) as MediaQueryList);
    host.lyrics.set("1", "[00:01.00]first\n[00:05.00]second");
    const clock = manualClock(0);
    render(<LyricsView isOpen onClose={vi.fn()} currentTrack={song("1", "One")} clock={clock} onSeek={vi.fn()} />);
    await screen.findByText("first");
    layOutCurrentLineAt500();

    await act(async () => clock.set(6));
    expect(screen.getByTestId("lyrics-scroll").scrollTop).toBe(370);
    expect(screen.getByText("second").closest("button")!.style.opacity).toBe("1");
    expect(screen.getByText("first").closest("button")!.style.opacity).toBe("0.42");
  });

  it("shows lyrics found before with the song itself, placed at once and as rendered", async () => {
    host.lyrics.set("1", "[00:01.00]one a\n[00:05.00]one b");
    host.lyrics.set("2", "[00:01.00]two a\n[00:05.00]two b");
    const clock = manualClock(0);
    const props = { isOpen: true, onClose: vi.fn(), clock, onSeek: vi.fn() };
    const { rerender } = render(<LyricsView {...props} currentTrack={song("1", "One")} />);
    await screen.findByText("one a");
    rerender(<LyricsView {...props} currentTrack={song("2", "Two")} />);
    await screen.findByText("two a");

    layOutCurrentLineAt500();
    // The same song again (a new track object): its lines in the same render, no loading state,
    // placed at once.
    const box = screen.getByTestId("lyrics-scroll");
    box.scrollTop = 0;
    rerender(<LyricsView {...props} currentTrack={song("1", "One")} />);
    expect(screen.getByText("one a")).toBeInTheDocument();
    expect(screen.queryByText("正在匹配并加载同步歌词...")).toBeNull();
    expect(box.scrollTop).toBe(370);
    expect(host.callsTo("fetch_qq_lyrics")).toHaveLength(2);

    // The next song arrives while a line change is still stepping: its lines (the
    // same rows, their times alike) show the emphasis rendered for them, not a step's.
    await act(async () => clock.set(6));
    expect(Number(screen.getByText("one b").closest("button")!.style.opacity)).toBeLessThan(1);
    rerender(<LyricsView {...props} currentTrack={song("2", "Two")} />);
    expect(screen.getByText("two b").closest("button")!.style.opacity).toBe("1");
    expect(screen.getByText("two a").closest("button")!.style.opacity).toBe("0.42");
  });

  it("leaves a wheel scroll where the user put it, says how to get back, and goes back on the hint or after a while", async () => {
    host.lyrics.set("1", "[00:01.00]first\n[00:05.00]second\n[00:09.00]third");
    const clock = manualClock(0);
    render(<LyricsView isOpen onClose={vi.fn()} currentTrack={song("1", "One")} clock={clock} onSeek={vi.fn()} />);
    await screen.findByText("first");
    layOutCurrentLineAt500();
    const box = screen.getByTestId("lyrics-scroll");
    expect(screen.queryByRole("button", { name: "回到当前歌词" })).toBeNull();

    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      fireEvent.wheel(box, { deltaY: 120 });
      box.scrollTop = 50;
      await act(async () => clock.set(6));
      expect(screen.getByText("second").closest("button")).toHaveAttribute("data-current");
      expect(box.scrollTop).toBe(50);
      fireEvent.click(screen.getByRole("button", { name: "回到当前歌词" }));
      await act(async () => vi.advanceTimersByTime(1000));
      expect(box.scrollTop).toBe(370);
      expect(screen.queryByRole("button", { name: "回到当前歌词" })).toBeNull();

      // Left alone, the view goes back by itself once the wheel has rested a while.
      fireEvent.wheel(box, { deltaY: -120 });
      box.scrollTop = 20;
      await act(async () => clock.set(10));
      expect(box.scrollTop).toBe(20);
      await act(async () => vi.advanceTimersByTime(7000));
      // The way back steps like a line change.
      await act(async () => vi.advanceTimersByTime(1000));
      expect(box.scrollTop).toBe(370);
      expect(screen.queryByRole("button", { name: "回到当前歌词" })).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows the no-lyrics state for a failed lookup and renders nothing while closed", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const props = { onClose: vi.fn(), currentTrack: song("9", "Unknown"), clock: manualClock(0), onSeek: vi.fn() };
    const { rerender, container } = render(<LyricsView {...props} isOpen />);
    await screen.findByText("暂无同步歌词");
    expect(console.warn).toHaveBeenCalledWith("[Lyrics load error]", "所选候选曲目暂无可用同步歌词");
    rerender(<LyricsView {...props} isOpen={false} />);
    expect(container).toBeEmptyDOMElement();
    rerender(<LyricsView {...props} isOpen />);
    await waitFor(() => expect(host.callsTo("fetch_qq_lyrics")).toHaveLength(2));
  });

  it("shows each translated line under its own line, and remembers the toggle", async () => {
    host.lyrics.set("1", "[00:01.00]first\n[00:05.00]second\n[00:09.00]third");
    host.translations.set("1", "[00:09.00]第三\n[00:01.00]第一");
    const props = { isOpen: true, onClose: vi.fn(), currentTrack: song("1", "One"), clock: manualClock(6), onSeek: vi.fn() };
    const { unmount } = render(<LyricsView {...props} />);
    expect(await screen.findByText("第一")).toBeInTheDocument();
    expect(screen.getByText("第一").closest("button")).toBe(screen.getByText("first").closest("button"));
    expect(screen.getByText("第三").closest("button")).toBe(screen.getByText("third").closest("button"));
    expect(screen.getByText("second").closest("button")!.querySelector("[data-translation]")).toBeNull();
    expect(screen.getByText("second").closest("button")).toHaveAttribute("data-current");

    fireEvent.click(screen.getByRole("button", { name: "隐藏翻译", pressed: true }));
    expect(screen.queryByText("第一")).toBeNull();
    expect(screen.getByText("second").closest("button")).toHaveAttribute("data-current");
    await waitFor(() => expect(host.shellStore.fileContent("app_store.json")[PreferenceKeys.lyricsTranslation]).toBe(false));

    // Opened again, the view keeps the choice and asks the host for nothing more.
    unmount();
    render(<LyricsView {...props} />);
    expect(await screen.findByRole("button", { name: "显示翻译", pressed: false })).toBeInTheDocument();
    expect(screen.queryByText("第一")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "显示翻译" }));
    expect(screen.getByText("第一")).toBeInTheDocument();
    expect(host.callsTo("fetch_qq_lyrics")).toHaveLength(1);
    expect(host.callsTo("fetch_lyrics_translation")).toEqual([{ trackId: "1", title: "One", artist: "Mira Solen", duration: 200 }]);
  });

  it("offers no translation for a song without one, and asks for none without lyrics", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    host.lyrics.set("1", "[00:01.00]only words");
    const props = { isOpen: true, onClose: vi.fn(), clock: manualClock(0), onSeek: vi.fn() };
    const { rerender } = render(<LyricsView {...props} currentTrack={song("1", "Plain")} />);
    await screen.findByText("only words");
    await waitFor(() => expect(host.callsTo("fetch_lyrics_translation")).toHaveLength(1));
    expect(screen.queryByRole("button", { name: "隐藏翻译" })).toBeNull();

    rerender(<LyricsView {...props} currentTrack={song("9", "Unknown")} />);
    await screen.findByText("暂无同步歌词");
    expect(host.callsTo("fetch_lyrics_translation")).toHaveLength(1);
  });
});
