import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { listenMiniPlayerActions, publishMiniPlayerState } from "../../foundation/miniPlayer";
import { createNowPlayingSync, type NowPlayingState } from "../../foundation/nowPlayingSync";
import type { TaskbarPlayer } from "../../foundation/taskbarSync";
import { installFakeHost, type FakeHost } from "../../test/fakes/fakeHost";
import { useLanguage } from "../../test/fakes/language";
import { MiniPlayerView } from "./MiniPlayerView";
import { positionAt, readMiniPlayerState } from "./miniPlayerModel";

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

const tide = { id: "1000000001", title: "Morning Tide", artist: "Mira Solen", duration: 180, artworkUrl: "https://art/{w}x{h}.jpg" };

/** The main page's side: a player whose state is published to the mini player and which runs its presses. */
async function mainPage() {
  const player: { -readonly [K in keyof NowPlayingState]: NowPlayingState[K] } & TaskbarPlayer = {
    isPlaying: true,
    currentTrack: tide,
    playbackTime: 12,
    playbackDuration: 180,
    queuePosition: 1,
    queueItems: [tide, tide, tide],
    isStation: false,
    volume: 1,
    getSnapshot() {
      return this;
    },
    pause: vi.fn(),
    resume: vi.fn(),
    skipToNextItem: vi.fn(),
    skipToPreviousItem: vi.fn(),
  };
  const sync = createNowPlayingSync(() => player, () => 0, (report, isPlaying) => publishMiniPlayerState({ ...report, isPlaying, at: Date.now() }));
  await listenMiniPlayerActions(player);
  return { player, sync };
}

let host: FakeHost;
beforeEach(async () => {
  host = installFakeHost();
  await useLanguage("en");
});

describe("the mini player", () => {
  it("shows what the main page plays, and its buttons act on the main page's player", async () => {
    const { player, sync } = await mainPage();
    render(<MiniPlayerView />);
    await flush();
    expect(screen.getByTestId("mini-player-title").textContent).toBe("Not Playing");
    expect(screen.getByRole("button", { name: "Next" })).toHaveProperty("disabled", true);

    sync();
    await flush();
    expect(screen.getByTestId("mini-player-title").textContent).toBe("Morning Tide");
    expect(screen.getByTestId("mini-player-artist").textContent).toBe("Mira Solen");
    expect(screen.getByRole("img").getAttribute("src")).toContain("https://art/");

    fireEvent.click(screen.getByRole("button", { name: "Next" }));
    fireEvent.click(screen.getByRole("button", { name: "Previous" }));
    fireEvent.click(screen.getByRole("button", { name: "Pause" }));
    await flush();
    expect(host.callsTo("mini_player_press")).toEqual([{ action: "next" }, { action: "previous" }, { action: "toggle-play" }]);
    expect(player.skipToNextItem).toHaveBeenCalledTimes(1);
    expect(player.skipToPreviousItem).toHaveBeenCalledTimes(1);
    expect(player.pause).toHaveBeenCalledTimes(1);

    player.isPlaying = false;
    sync();
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    await flush();
    expect(player.resume).toHaveBeenCalledTimes(1);
  });

  it("opens on the state published before it loaded, unless a newer one arrives while it asks", async () => {
    const { player, sync } = await mainPage();
    sync();
    render(<MiniPlayerView />);
    await flush();
    expect(screen.getByTestId("mini-player-title").textContent).toBe("Morning Tide");

    // A second mini page whose question is answered with the older state, after "Low Water" was published.
    const older = host.miniPlayer.state;
    let answer = (_: unknown) => {};
    host.handle("mini_player_state", () => new Promise((resolve) => (answer = resolve)));
    const late = render(<MiniPlayerView />);
    await flush();
    player.currentTrack = { ...tide, id: "1000000002", title: "Low Water" };
    sync();
    await flush();
    answer(older);
    await flush();
    expect(late.getAllByTestId("mini-player-title")[1]?.textContent).toBe("Low Water");
  });

  it("opened later, runs the position on from when the state was published", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    try {
      vi.setSystemTime(1_700_000_000_000);
      const { sync } = await mainPage();
      sync(); // 12 s into 180, playing
      vi.setSystemTime(1_700_000_000_000 + 78_000);
      render(<MiniPlayerView />);
      await flush();
      expect(screen.getByTestId("mini-player-progress").style.width).toBe("50%");
    } finally {
      vi.useRealTimers();
    }
  });

  it("a double-click outside the buttons returns to the main window; the close button only hides it", async () => {
    host.miniPlayer.shown = true;
    render(<MiniPlayerView />);
    await flush();
    fireEvent.doubleClick(screen.getByRole("button", { name: "Next" }));
    await flush();
    expect(host.callsTo("mini_player_return")).toHaveLength(0);
    fireEvent.doubleClick(screen.getByTestId("mini-player-title"));
    await flush();
    expect(host.window.visible).toBe(true);
    expect(host.miniPlayer.shown).toBe(false);

    host.window.visible = false;
    host.miniPlayer.shown = true;
    fireEvent.click(screen.getByRole("button", { name: "Close Mini Player" }));
    await flush();
    expect(host.miniPlayer.shown).toBe(false);
    expect(host.window.visible).toBe(false);
  });
});

describe("the mini player's state", () => {
  const base = { trackId: "1", title: "t", artist: "a", album: "", artworkUrl: "", canGoNext: true, canGoPrevious: false, volume: 1 };

  it.each([
    ["runs on from its publication while playing", { isPlaying: true, position: 10, duration: 180 }, 2500, 12.5],
    ["holds while paused", { isPlaying: false, position: 10, duration: 180 }, 2500, 10],
    ["stops at the song's end", { isPlaying: true, position: 179, duration: 180 }, 5000, 180],
    ["runs on without a known length", { isPlaying: true, position: 10, duration: 0 }, 1000, 11],
    ["holds at the published position for a clock reading before its publication", { isPlaying: true, position: 10, duration: 180 }, -400, 10],
  ])("%s", (_, fields, elapsed, expected) => {
    expect(positionAt({ ...base, ...fields, at: 1_700_000_000_000 }, 1_700_000_000_000 + elapsed)).toBeCloseTo(expected);
  });

  it.each([
    ["a missing flag", { ...base, position: 1, duration: 2, at: 0 }],
    ["a position that is not a number", { ...base, isPlaying: true, position: "1", duration: 2, at: 0 }],
    ["an endless length", { ...base, isPlaying: true, position: 1, duration: Infinity, at: 0 }],
    ["no publication time", { ...base, isPlaying: true, position: 1, duration: 2 }],
    ["no object", "Morning Tide"],
  ])("refuses %s", (_, payload) => {
    expect(readMiniPlayerState(payload)).toBeNull();
  });
});
