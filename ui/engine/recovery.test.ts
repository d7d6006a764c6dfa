import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { preferenceStore } from "../foundation/preferenceStore";
import { installFakeHost, uninstallFakeHost } from "../test/fakes/fakeHost";
import { MusicPlayerController } from "./musicPlayerController";
import { PlaybackSessionManager } from "./playbackSession";
import {
  RECOVERY_COOLDOWN_KEY,
  RECOVERY_SNAPSHOT_KEY,
  takeRecoverySnapshot,
  type RecoveryEnvironment,
  type RecoverySnapshot,
} from "./recovery";
import { FakeMusicKit, installMusicKitGlobal } from "../test/fakes/fakeMusicKit";
import { ids, memoryStore, tracks } from "../test/fakes/fixtures";

let storage: Map<string, string>;
let env: RecoveryEnvironment & { reload: ReturnType<typeof vi.fn<() => void>> };
let engine: FakeMusicKit;
let session: PlaybackSessionManager;
let player: MusicPlayerController;

function snapshot(extra: Partial<RecoverySnapshot>): RecoverySnapshot {
  return {
    sourceTracks: [],
    queueTracks: [],
    currentIndex: 0,
    mode: "order",
    isStation: false,
    currentTrack: null,
    playbackTime: 0,
    timestamp: Date.now(),
    ...extra,
  };
}

beforeEach(async () => {
  vi.useFakeTimers();
  installFakeHost();
  await preferenceStore.load();
  storage = new Map();
  env = {
    storage: () =>
      ({
        getItem: (k: string) => storage.get(k) ?? null,
        setItem: (k: string, v: string) => void storage.set(k, v),
        removeItem: (k: string) => void storage.delete(k),
      }) as Storage,
    reload: vi.fn<() => void>(),
    now: () => Date.now(),
  };
  engine = new FakeMusicKit();
  installMusicKitGlobal(engine);
  session = new PlaybackSessionManager(memoryStore());
  player = new MusicPlayerController(vi.fn(), session, { recovery: env });
  player.setInstance(engine);
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
  delete window.MusicKit;
});

describe("the recovery reload", () => {
  it("reloads at most once in 30 s: failures at 0 s, 10 s and 31 s", async () => {
    session.initialize(tracks("a", "b"), 1);
    await player.playQueue(["a", "b"], "us", 1);

    player.triggerEngineRecovery(42);
    expect(env.reload).toHaveBeenCalledTimes(1);
    const saved = JSON.parse(storage.get(RECOVERY_SNAPSHOT_KEY)!);
    expect(saved).toMatchObject({ currentIndex: 1, playbackTime: 42, isStation: false, currentTrack: { id: "b" } });
    expect(ids(saved.queueTracks)).toEqual(["a", "b"]);

    vi.advanceTimersByTime(10_000);
    player.triggerEngineRecovery(50);
    expect(env.reload).toHaveBeenCalledTimes(1);
    expect(player.statusDescriptor).toEqual({
      key: "playbackError",
      params: { message: "底层媒体引擎已失效，请手动刷新或重启应用" },
    });

    vi.advanceTimersByTime(21_000);
    player.triggerEngineRecovery(60);
    expect(env.reload).toHaveBeenCalledTimes(2);
    expect(Number(storage.get(RECOVERY_COOLDOWN_KEY))).toBe(Date.now());
  });

  it("without session storage shows the error instead", () => {
    env.storage = () => null;
    player.triggerEngineRecovery(0);
    expect(env.reload).not.toHaveBeenCalled();
    expect(player.error).toBe("底层媒体引擎已失效，请手动刷新或重启应用");
  });
});

describe("takeRecoverySnapshot", () => {
  it.each([
    { name: "a fresh snapshot", text: JSON.stringify(snapshot({ timestamp: Date.now() - 59_000 })), taken: true },
    { name: "a snapshot older than 60 s", text: JSON.stringify(snapshot({ timestamp: Date.now() - 61_000 })), taken: false },
    { name: "unreadable JSON", text: "{", taken: false },
    { name: "a value that is not an object", text: "[1]", taken: false },
    { name: "a snapshot without a time", text: JSON.stringify({ queueTracks: [] }), taken: false },
  ])("$name is used once at most", ({ text, taken }) => {
    storage.set(RECOVERY_SNAPSHOT_KEY, text);
    expect(takeRecoverySnapshot(env) !== null).toBe(taken);
    expect(storage.has(RECOVERY_SNAPSHOT_KEY)).toBe(false);
    expect(takeRecoverySnapshot(env)).toBeNull();
  });
});

describe("restoreFromRecoverySnapshot", () => {
  it("restarts a 300-track queue at position 150: the engine from there, the session whole", async () => {
    const all = tracks(...Array.from({ length: 300 }, (_, i) => `t${i}`));
    await player.restoreFromRecoverySnapshot(snapshot({ sourceTracks: all, queueTracks: all, currentIndex: 150 }), "us");
    expect(session.queueTracks).toHaveLength(300);
    expect(session.currentIndex).toBe(150);
    const first = engine.callsTo("setQueue")[0][0] as { songs: string[]; startPosition: number };
    expect(first.songs[0]).toBe("t150");
    expect(first.startPosition).toBe(0);
    expect(player.currentTrack?.id).toBe("t150");
  });

  it("restarts a station by its id", async () => {
    engine.stations.set("ra.9", ["s1", "s2"]);
    await player.restoreFromRecoverySnapshot(snapshot({ isStation: true, stationId: "ra.9", stationType: "discovery" }), "us");
    expect(engine.callsTo("setQueue")[0][0]).toEqual({ station: "ra.9", startPlaying: true });
    expect(session.context).toEqual({ type: "station", id: "ra.9", stationType: "discovery" });
  });

  it.each([
    { time: 1.5, seeks: [] },
    { time: 95, seeks: [[95]] },
  ])("with a playback time of $time s seeks to $seeks once playing", async ({ time, seeks }) => {
    await player.restoreFromRecoverySnapshot(snapshot({ queueTracks: tracks("a", "b"), currentIndex: 0, playbackTime: time }), "us");
    expect(engine.callsTo("seekToTime")).toEqual(seeks);
  });

  it("plays the current track alone when the queue is empty", async () => {
    await player.restoreFromRecoverySnapshot(snapshot({ currentTrack: tracks("solo")[0] }), "us");
    expect(engine.callsTo("setQueue")[0][0]).toEqual({ song: "solo", startPlaying: true });
  });
});
