import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, uninstallFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { preferenceStore } from "../foundation/preferenceStore";
import { MusicPlayerController } from "./musicPlayerController";
import { PlaybackSessionManager } from "./playbackSession";
import { FakeMusicKit, installMusicKitGlobal, State } from "../test/fakes/fakeMusicKit";
import { ids, memoryStore, track, tracks } from "../test/fakes/fixtures";

let host: FakeHost;
let engine: FakeMusicKit;
let session: PlaybackSessionManager;
let player: MusicPlayerController;

function range(from: number, to: number): string[] {
  return Array.from({ length: to - from + 1 }, (_, i) => `s${from + i}`);
}

beforeEach(async () => {
  vi.useFakeTimers();
  host = installFakeHost();
  await preferenceStore.load();
  engine = new FakeMusicKit();
  installMusicKitGlobal(engine);
  session = new PlaybackSessionManager(memoryStore());
  player = new MusicPlayerController(vi.fn(), session);
  player.setInstance(engine);
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
  delete window.MusicKit;
});

describe("play requests", () => {
  it("rejects while there is no engine", async () => {
    const idle = new MusicPlayerController(vi.fn(), session);
    await expect(idle.playSong("1", "us")).rejects.toThrow("MusicKit 引擎未就绪");
  });

  it("lets only the latest of two quick requests change the state", async () => {
    let release!: () => void;
    engine.gate = new Promise<void>((resolve) => (release = resolve));
    engine.unresolvable.add("old");
    const first = player.playSong("old", "us");
    engine.gate = null;
    await player.playSong("new", "us");
    expect(player.statusDescriptor).toEqual({ key: "playing" });
    release();
    await first;
    expect(player.error).toBeNull();
    expect(player.statusDescriptor).toEqual({ key: "playing" });
    expect(player.currentTrack?.id).toBe("new");
  });

  it("shows a failure of the latest request but never a benign interruption", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    engine.setQueue = async () => Promise.reject(new DOMException("The play() request was interrupted", "AbortError"));
    await player.playSong("1", "us");
    expect(player.error).toBeNull();
    engine.setQueue = async () => Promise.reject(new Error("network down"));
    await player.playSong("1", "us");
    expect(player.error).toBe("network down");
    expect(player.statusDescriptor).toEqual({ key: "playbackError", params: { message: "network down" } });
    expect(error).toHaveBeenCalledTimes(1);
  });

  it.each([
    { start: 50, batch: range(1, 100), startPosition: 50, appended: [range(101, 180), range(181, 250)] },
    { start: 180, batch: range(181, 250), startPosition: 0, appended: [] },
  ])("starts a 250-song list at $start", async ({ start, batch, startPosition, appended }) => {
    await player.playQueue(range(1, 250), "us", start);
    expect(engine.callsTo("setQueue")[0][0]).toEqual({ songs: batch, startPosition, startPlaying: true });
    expect(player.isPlaying).toBe(true);
    await vi.advanceTimersByTimeAsync(599);
    expect(engine.callsTo("playLater")).toEqual([]);
    await vi.advanceTimersByTimeAsync(2000);
    expect(engine.callsTo("playLater").map((args) => (args[0] as { songs: string[] }).songs)).toEqual(appended);
  });

  it("stops appending once a newer request has started", async () => {
    await player.playQueue(range(1, 250), "us", 0);
    await player.playSong("x", "us");
    await vi.advanceTimersByTimeAsync(3000);
    expect(engine.callsTo("playLater")).toEqual([]);
  });

  it("drops the ids the catalogue cannot resolve, once, and plays the rest", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    session.initialize(tracks("a", "b", "c", "d", "e"), 3);
    engine.unresolvable.add("b");
    engine.unresolvable.add("c");
    await player.playQueue(["a", "b", "c", "d", "e"], "us", 3);
    const calls = engine.callsTo("setQueue").map((args) => args[0]);
    expect(calls).toEqual([
      { songs: ["a", "b", "c", "d", "e"], startPosition: 3, startPlaying: true },
      { songs: ["a", "d", "e"], startPosition: 2, startPlaying: true },
    ]);
    expect(warn.mock.calls.filter((c) => String(c[0]).startsWith("[setQueueSafely]"))).toEqual([
      ["[setQueueSafely] 自动剔除 Apple 目录已下架/失效的歌曲 ID:", ["b", "c"]],
    ]);
    expect(ids(session.queueTracks)).toEqual(["a", "d", "e"]);
    expect(player.currentTrack?.id).toBe("e");
  });

  it("fails when every id of the first batch is gone", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    engine.unresolvable.add("a");
    await player.playQueue(["a"], "us");
    expect(player.error).toBe("歌单首批曲目均已下架无法播放");
  });

  it("applies the storefront to the engine before playing", async () => {
    await player.playSong("1", "JP");
    expect(engine.storefrontId).toBe("jp");
  });
});

describe("engine events", () => {
  it("advances 300 ms after a track ends, unless the engine moved on itself", async () => {
    session.initialize(tracks("a", "b", "c"), 0);
    await player.playQueue(["a", "b", "c"], "us", 0);
    engine.setState(State.ended);
    await vi.advanceTimersByTimeAsync(299);
    expect(engine.callsTo("changeToMediaAtIndex")).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(engine.callsTo("changeToMediaAtIndex")).toEqual([[1]]);
    expect(player.currentTrack?.id).toBe("b");

    engine.setState(State.ended);
    await engine.skipToNextItem();
    await vi.advanceTimersByTimeAsync(500);
    expect(engine.callsTo("changeToMediaAtIndex")).toEqual([[1]]);
    expect(player.currentTrack?.id).toBe("c");
  });

  it("ends playback when a single song completes", async () => {
    await player.playSong("solo", "us");
    engine.setState(State.completed);
    await vi.advanceTimersByTimeAsync(300);
    expect(player.currentTrack).toBeNull();
    expect(player.isPlaying).toBe(false);
    expect(player.statusDescriptor).toEqual({ key: "ready" });
  });

  it.each([
    { source: "the fixed table", enumeration: undefined, completed: 9, stalled: 8 },
    {
      source: "the SDK's own enumeration",
      enumeration: { none: 0, loading: 1, playing: 2, paused: 3, stopped: 4, ended: 5, seeking: 6, waiting: 8, stalled: 9, completed: 10 },
      completed: 10,
      stalled: 9,
    },
  ])("reads the engine's states by $source", async ({ enumeration, completed, stalled }) => {
    if (enumeration) Object.assign(window.MusicKit!, { PlaybackStates: enumeration });
    await player.playSong("solo", "us");
    engine.setState(stalled);
    expect(player.playbackStateName).toBe("stalled");
    await vi.advanceTimersByTimeAsync(300);
    expect(player.currentTrack?.id).toBe("solo");
    engine.setState(completed);
    expect(player.playbackStateName).toBe("completed");
    await vi.advanceTimersByTimeAsync(300);
    expect(player.currentTrack).toBeNull();
  });

  it("skips up to five blocked station songs in a row and plays the sixth", async () => {
    engine.stations.set("ra.1", ["x1", "x2", "x3", "x4", "x5", "x6", "ok"]);
    session.setBlacklistedIds(["x1", "x2", "x3", "x4", "x5", "x6"]);
    await player.playStation({ id: "ra.1", name: "Station", type: "personal" }, "us");
    await vi.advanceTimersByTimeAsync(0);
    expect(engine.callsTo("skipToNextItem")).toHaveLength(5);
    expect(player.currentTrack?.id).toBe("x6");
  });

  it("records a play once per song within five seconds", async () => {
    await player.playSong("h", "us");
    vi.advanceTimersByTime(4000);
    engine.emit("nowPlayingItemDidChange");
    vi.advanceTimersByTime(2000);
    engine.emit("nowPlayingItemDidChange");
    await vi.advanceTimersByTimeAsync(0);
    expect(host.callsTo("db_record_play")).toHaveLength(2);
    expect(host.callsTo("db_record_play")[0]).toEqual({
      record: { track_id: "h", track_title: "Song h", artist_name: "Artist", artwork_url: "https://art.example/h/{w}x{h}bb.jpg" },
    });
  });

  it("ignores a zero time report right after a track change while the shown position is past 0.5 s", async () => {
    await player.playSong("t", "us");
    engine.reportTime(42);
    engine.reportTime(0);
    expect(player.playbackTime).toBe(42);
    engine.reportTime(0.7);
    expect(player.playbackTime).toBe(0.7);
  });

  it("keeps an error shown when the engine then stops", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await player.playSong("x", "us");
    engine.emit("playbackError", { message: "The song could not be loaded: HTTP 502" });
    engine.setState(State.stopped);
    expect(player.statusDescriptor).toEqual({ key: "playbackError", params: { message: "The song could not be loaded: HTTP 502" } });
  });

  it("ends a load that never finishes in an error after 15 s, not an endless buffering", async () => {
    await player.playSong("x", "us");
    engine.setState(State.loading);
    await vi.advanceTimersByTimeAsync(14_900);
    expect(player.statusDescriptor).toEqual({ key: "buffering" });
    await vi.advanceTimersByTimeAsync(200);
    expect(player.statusDescriptor).toEqual({ key: "loadTimedOut" });
    expect(player.isPlaying).toBe(false);
    expect(player.error).not.toBeNull();
  });

  it("turns an engine error event into the error status", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    engine.emit("playbackError", { description: "decoder gave up" });
    expect(player.statusDescriptor).toEqual({ key: "playbackError", params: { message: "decoder gave up" } });
  });
});

describe("seeking", () => {
  it("holds back old positions and ends the seek by the safety timer", async () => {
    await player.playSong("s", "us");
    engine.reportTime(10);
    const seek = player.seekTo(120);
    expect(player.isSeeking).toBe(true);
    expect(player.playbackTime).toBe(120);
    engine.reportTime(10.3);
    expect(player.playbackTime).toBe(120);
    await seek;
    await vi.advanceTimersByTimeAsync(799);
    expect(player.isSeeking).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(player.isSeeking).toBe(false);
    expect(player.playbackTime).toBe(120);
  });

  it("ends the seek when the engine reports the target, clamped to the duration", async () => {
    await player.playSong("s", "us");
    player.playbackDuration = 200;
    void player.seekTo(500);
    engine.reportTime(200.2);
    expect(player.isSeeking).toBe(false);
    expect(player.playbackTime).toBe(200.2);
  });
});

describe("skipping, modes and resuming", () => {
  beforeEach(async () => {
    session.initialize(tracks("a", "b", "c"), 1);
    await player.playQueue(["a", "b", "c"], "us", 1);
  });

  it("previous after 3 s restarts the track; within 3 s goes back", async () => {
    player.playbackTime = 12;
    await player.skipToPreviousItem();
    expect(engine.callsTo("seekToTime")).toEqual([[0]]);
    expect(player.currentTrack?.id).toBe("b");
    player.playbackTime = 1;
    await player.skipToPreviousItem();
    expect(engine.callsTo("changeToMediaAtIndex")).toEqual([[0]]);
    expect(player.currentTrack?.id).toBe("a");
  });

  it("next in repeat-one changes to the current track's own position", async () => {
    player.setPlaybackMode("repeat-one");
    await player.skipToNextItem();
    expect(engine.callsTo("changeToMediaAtIndex")).toEqual([[1]]);
  });

  it.each([
    { mode: "repeat-one", count: 3, repeat: 1 },
    { mode: "shuffle", count: 3, repeat: 0 },
    { mode: "order", count: 3, repeat: 0 },
  ] as const)("tells the engine repeat $repeat for $mode without interrupting playback", async ({ mode, repeat }) => {
    player.setPlaybackMode(mode);
    expect(engine.repeatMode).toBe(repeat);
    expect(engine.shuffle).toBe(0);
    await vi.runAllTimersAsync();
    expect(engine.callsTo("setQueue")).toHaveLength(1);
    expect(engine.callsTo("play")).toHaveLength(0);
    expect(player.currentTrack?.id).toBe("b");
  });

  it("resume on a finished track starts it over and stays there", async () => {
    engine.setState(State.ended);
    await player.pause();
    engine.currentPlaybackTime = 200;
    player.playbackTime = 200;
    await player.resume();
    expect(engine.callsTo("seekToTime")).toEqual([[0]]);
    expect(player.statusDescriptor).toEqual({ key: "playing" });
  });

  it("resume restores a position the engine lost", async () => {
    await player.pause();
    player.playbackTime = 80;
    engine.currentPlaybackTime = 0;
    await player.resume();
    expect(engine.callsTo("seekToTime")).toEqual([[80]]);
  });
});

describe("blocked songs", () => {
  beforeEach(async () => {
    session.initialize(tracks("a", "b", "c"), 1);
    await player.playQueue(["a", "b", "c"], "us", 1);
  });

  it("replaces the playing song by the next one", async () => {
    await player.handleTrackBlacklisted("b");
    expect(engine.callsTo("changeToMediaAtIndex")).toEqual([[2]]);
    expect(player.currentTrack?.id).toBe("c");
    expect(ids(session.queueTracks)).toEqual(["a", "c"]);
  });

  it("a removal the engine refuses still edits the queue, with the removal's warning", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const queue = engine.queue;
    vi.spyOn(engine, "queue", "get").mockReturnValue({
      items: queue.items,
      remove: () => {
        throw new Error("queue locked");
      },
    });
    await player.removeQueueItem(2);
    expect(ids(session.queueTracks)).toEqual(["a", "b"]);
    expect(warn).toHaveBeenCalledWith("[MusicKit removeQueueItem]", expect.any(Error));
  });

  it("ends playback when the last remaining song is blocked", async () => {
    await player.handleTrackBlacklisted("a");
    await player.handleTrackBlacklisted("c");
    await player.handleTrackBlacklisted("b");
    expect(player.currentTrack).toBeNull();
    expect(player.statusDescriptor).toEqual({ key: "ready" });
  });
});

describe("ending stops the engine", () => {
  it.each([
    {
      name: "the only song is blocked",
      end: async () => {
        await player.playSong("solo", "us");
        await player.handleTrackBlacklisted("solo");
      },
    },
    {
      name: "the engine reaches a blocked song with nothing after it",
      end: async () => {
        session.setBlacklistedIds(["gone"]);
        await player.playSong("gone", "us");
      },
    },
  ])("when $name, and a later resume plays nothing", async ({ end }) => {
    await end();
    await vi.advanceTimersByTimeAsync(1000);
    expect(engine.isPlaying).toBe(false);
    expect(player.isPlaying).toBe(false);
    expect(player.currentTrack).toBeNull();
    expect(player.statusDescriptor).toEqual({ key: "ready" });
    await player.resume();
    expect(engine.isPlaying).toBe(false);
  });
});

describe("a song change", () => {
  it("shows the new song from 0:00 with its own length, playing on while it loads", async () => {
    engine.durations.set("b", 13);
    session.initialize([track("a"), track("b", { duration: 13 })], 0);
    await player.playQueue(["a", "b"], "us", 0);
    engine.currentPlaybackDuration = 200;
    engine.emit("playbackDurationDidChange");
    engine.reportTime(150);
    await player.skipToNextItem();
    engine.setState(State.loading);
    expect(player.currentTrack?.id).toBe("b");
    expect(player.playbackTime).toBe(0);
    expect(player.playbackDuration).toBe(13);
    expect(player.isPlaying).toBe(true);
    engine.reportTime(0.3);
    expect(player.playbackTime).toBe(0.3);
  });
});

describe("the queue of the last run", () => {
  it("plays a long restored queue whole from its stored song, and keeps it whole", async () => {
    const store = memoryStore({
      "fenwa:playback_session": JSON.stringify({ queueTracks: tracks(...range(1, 300)), currentIndex: 150, playbackTime: 0 }),
    });
    const restored = new MusicPlayerController(vi.fn(), new PlaybackSessionManager(store));
    const fresh = new FakeMusicKit();
    restored.setInstance(fresh);
    await restored.restorePersistedSession("us");
    await restored.resume();
    expect(fresh.callsTo("setQueue")[0][0]).toEqual({ songs: range(151, 250), startPosition: 0, startPlaying: true });
    expect(restored.currentTrack?.id).toBe("s151");
    expect(restored.queuePosition).toBe(150);
    await restored.skipToPreviousItem();
    expect(restored.currentTrack?.id).toBe("s150");
    await vi.advanceTimersByTimeAsync(3000);
    expect(restored.queueItems).toHaveLength(300);
    expect(JSON.parse(store.writes.at(-1)!).queueTracks).toHaveLength(300);
  });

  it("never shows a restored position past the song's end", async () => {
    const store = memoryStore({
      "fenwa:playback_session": JSON.stringify({ queueTracks: [track("r", { duration: 12 })], currentIndex: 0, playbackTime: 15 }),
    });
    const restored = new MusicPlayerController(vi.fn(), new PlaybackSessionManager(store));
    restored.setInstance(new FakeMusicKit());
    await restored.restorePersistedSession("us");
    expect(restored.playbackTime).toBeLessThanOrEqual(12);
  });

  it("keeps the position stored when paused", async () => {
    const store = memoryStore();
    const stored = new MusicPlayerController(vi.fn(), new PlaybackSessionManager(store));
    const fresh = new FakeMusicKit();
    stored.setInstance(fresh);
    stored.session.initialize(tracks("a", "b"), 0);
    await stored.playQueue(["a", "b"], "us", 0);
    fresh.reportTime(1);
    await vi.advanceTimersByTimeAsync(1000);
    fresh.reportTime(2.5);
    await stored.pause();
    await vi.advanceTimersByTimeAsync(500);
    expect(JSON.parse(store.writes.at(-1)!).playbackTime).toBe(2.5);
  });


  it("is shown at start-up without playing, and resume plays it from the stored position", async () => {
    const store = memoryStore({
      "fenwa:playback_session": JSON.stringify({ queueTracks: tracks("a", "b", "c"), currentIndex: 2, playbackTime: 61 }),
    });
    const restored = new MusicPlayerController(vi.fn(), new PlaybackSessionManager(store));
    const fresh = new FakeMusicKit();
    restored.setInstance(fresh);
    await restored.restorePersistedSession("gb");
    expect(restored.currentTrack?.id).toBe("c");
    expect(restored.playbackTime).toBe(61);
    expect(fresh.calls).toEqual([]);

    await restored.resume();
    expect(fresh.callsTo("setQueue")[0][0]).toEqual({ songs: ["a", "b", "c"], startPosition: 2, startPlaying: true });
    expect(fresh.callsTo("seekToTime")).toEqual([[61]]);
    expect(fresh.storefrontId).toBe("gb");
  });
});
