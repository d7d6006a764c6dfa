// What the queue panel shows as "Up Next" is what plays next, and a clicked
// row is the song that plays: for every way of starting playback and every
// edit, over the service, the controller, the session and the scripted engine.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { preferenceStore } from "../foundation/preferenceStore";
import { installFakeHost, uninstallFakeHost } from "../test/fakes/fakeHost";
import { MusicKitService } from "./musicKitService";
import { PLAYBACK_SESSION_KEY, PlaybackSessionManager } from "./playbackSession";
import type { RecoveryEnvironment } from "./recovery";
import { FakeMusicKit, installMusicKitGlobal } from "../test/fakes/fakeMusicKit";
import { ids, memoryStore, seededRandom, track, tracks } from "../test/fakes/fixtures";
import type { Track } from "../shared/trackTypes";

const SIX = tracks("s1", "s2", "s3", "s4", "s5", "s6");
const LONG = tracks(...Array.from({ length: 250 }, (_, i) => `n${i + 1}`));
/** Blocked before playback starts: no start path may queue or play it. */
const BLOCKED = "s4";

const noRecovery: RecoveryEnvironment = { storage: () => null, reload: vi.fn(), now: () => Date.now() };

let engine: FakeMusicKit;
let service: MusicKitService;
let session: PlaybackSessionManager;
let store: ReturnType<typeof memoryStore>;
/** Every song the engine started, in order. */
let played: string[];

beforeEach(async () => {
  vi.useFakeTimers();
  installFakeHost();
  await preferenceStore.load();
  engine = new FakeMusicKit();
  installMusicKitGlobal(engine);
  store = memoryStore();
  session = new PlaybackSessionManager(store, { random: seededRandom(7) });
  session.setBlacklistedIds([BLOCKED]);
  service = new MusicKitService(session, { recovery: noRecovery });
  service.player.setInstance(engine);
  played = [];
  engine.addEventListener("nowPlayingItemDidChange", () => {
    if (engine.nowPlayingItem) played.push(engine.nowPlayingItem.id);
  });
});

afterEach(() => {
  vi.useRealTimers();
  uninstallFakeHost();
  delete window.MusicKit;
});

type Start = (s: MusicKitService) => Promise<void>;

const starts: Record<string, Start> = {
  "a playlist from its third row": (s) => s.playPlaylist("pl.1", false, 2, false, SIX),
  "a playlist shuffled": (s) => s.playPlaylist("pl.1", false, undefined, true, SIX),
  "an album with its track list": (s) => s.playAlbum("al.1", 1, SIX),
  "an album from search (no track list)": (s) => {
    vi.spyOn(s, "fetchAlbumDetails").mockResolvedValue({ id: "al.1", name: "Album", tracks: SIX } as never);
    return s.playAlbum("al.1");
  },
  "an album by id when its tracks cannot be fetched": (s) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(s, "fetchAlbumDetails").mockRejectedValue(new Error("offline"));
    engine.collections.set("al.2", ids(SIX));
    return s.playAlbum("al.2");
  },
  "a playlist by id (nothing cached)": (s) => {
    vi.spyOn(s, "getCachedPlaylist").mockResolvedValue(null);
    engine.collections.set("pl.2", ids(SIX));
    return s.playPlaylist("pl.2");
  },
  "the artist page's Play All": (s) => s.playQueue(ids(SIX), 0, SIX),
  "the artist page's Play All with bare ids": (s) => s.playQueue(ids(SIX), 1),
  "a station": (s) => {
    engine.stations.set("ra.1", ids(SIX));
    return s.playStation({ id: "ra.1", name: "Station", type: "personal" });
  },
  "a queue restored at start-up": async (s) => {
    const record = { context: { type: "custom" }, mode: "order", sourceTracks: SIX, queueTracks: SIX, currentIndex: 1, playbackTime: 0 };
    store.data.set(PLAYBACK_SESSION_KEY, JSON.stringify({ ...record, updatedAt: 1 }));
    await s.player.restorePersistedSession("us");
  },
  "a 250-song playlist from row 151": (s) => s.playPlaylist("pl.big", false, 150, false, LONG),
};

interface Before {
  current: Track;
  upcoming: Track[];
  queue: Track[];
  index: number;
}

interface Edit {
  run: (s: MusicKitService, before: Before) => Promise<void>;
  /** The song that must be playing afterwards (undefined: the one playing before). */
  expect?: (before: Before) => string | null;
  /** Not offered in station mode (disabled or hidden there). */
  notInStations?: boolean;
}

/** An edit whose engine requests wait on the engine's timers. */
async function settled(edit: Promise<unknown>): Promise<void> {
  await vi.runAllTimersAsync();
  await edit;
}

const thirdOrLast = (b: Before) => Math.min(2, b.upcoming.length - 1);
const nextOf = (b: Before) => (b.upcoming[0] ?? b.queue[0]).id;

const edits: Record<string, Edit> = {
  "mode pressed once": { run: async (s) => s.cyclePlaybackMode() },
  "next": { run: (s) => s.skipToNextItem(), expect: nextOf },
  "previous": {
    run: (s) => s.skipToPreviousItem(),
    expect: (b) => b.queue[(b.index - 1 + b.queue.length) % b.queue.length].id,
    notInStations: true,
  },
  "a click on the third Up Next row (or the last)": {
    run: (s, b) => s.changeToQueueIndex(b.index + 1 + thirdOrLast(b)),
    expect: (b) => b.upcoming[thirdOrLast(b)].id,
  },
  "the song ending": {
    run: async () => {
      engine.finishCurrent();
      await vi.advanceTimersByTimeAsync(300);
    },
    expect: nextOf,
  },
  "blocking the next song": { run: (s, b) => s.handleTrackBlacklisted(b.upcoming[0].id) },
  "blocking the playing song": { run: (s, b) => s.handleTrackBlacklisted(b.current.id), expect: nextOf, notInStations: true },
  "removing the second Up Next row": { run: (s, b) => s.removeQueueItem(b.index + 2), notInStations: true },
  "play next of a new song, then next": {
    run: async (s) => {
      await settled(s.addToQueue([track("x1")], "next"));
      await s.skipToNextItem();
    },
    expect: () => "x1",
    notInStations: true,
  },
  "add to queue of a new song and a blocked one": {
    run: (s) => settled(s.addToQueue([track("x2"), track(BLOCKED)], "end")),
    notInStations: true,
  },
  "moving the last Up Next row to the first, then next": {
    run: async (s, b) => {
      await settled(s.moveQueueItem(b.index + b.upcoming.length, b.index + 1));
      await s.skipToNextItem();
    },
    expect: (b) => b.upcoming.at(-1)!.id,
    notInStations: true,
  },
  "clearing the queue": { run: () => service.clearQueue(), expect: () => null, notInStations: true },
};

/** Up Next as the panel shows it equals what the engine will play next, in order. */
function expectOneTruth() {
  const slices = session.getDisplaySlices();
  const blockedNow = [...session.blacklistedIds];
  if (!slices.nowPlaying) {
    expect(engine.queue.items).toEqual([]);
    return;
  }
  expect(engine.nowPlayingItem?.id).toBe(slices.nowPlaying.id);
  expect(service.getSnapshot().currentTrack?.id).toBe(slices.nowPlaying.id);
  expect(ids(slices.upcoming).filter((id) => blockedNow.includes(id))).toEqual([]);
  if (session.mode === "repeat-one") {
    expect(engine.repeatMode).toBe(1);
    expect(ids(slices.upcoming)).toEqual([slices.nowPlaying.id]);
    return;
  }
  // A station's songs come from the engine; a blocked one is skipped when it is reached.
  const engineNext = session.isStation ? engine.upcomingIds().filter((id) => !blockedNow.includes(id)) : engine.upcomingIds();
  expect(engineNext).toEqual(ids(slices.upcoming));
}

const cases = Object.entries(starts).flatMap(([start, play]) =>
  Object.entries(edits)
    .filter(([, edit]) => !(start === "a station" && edit.notInStations))
    .map(([edit, spec]) => ({ start, edit, play, spec })),
);

describe("one queue truth", () => {
  it.each(cases)("$start, then $edit", async ({ start, play, spec }) => {
    await play(service);
    await vi.runAllTimersAsync();
    if (start !== "a queue restored at start-up") expectOneTruth();
    expect(session.queueTracks.map((t) => t.id)).not.toContain(BLOCKED);

    const current = session.getCurrentTrack()!;
    const before: Before = {
      current,
      upcoming: [...session.getDisplaySlices().upcoming],
      queue: [...session.queueTracks],
      index: session.currentIndex,
    };
    played = [];
    await spec.run(service, before);
    await vi.runAllTimersAsync();
    // A queue nothing was given to yet (restored at start-up) plays once Play is pressed.
    if (!engine.nowPlayingItem && session.queueTracks.length > 0) {
      await service.resume();
      await vi.runAllTimersAsync();
    }

    const wanted = spec.expect ? spec.expect(before) : before.current.id;
    expect(service.getSnapshot().currentTrack?.id ?? null).toBe(wanted);
    expectOneTruth();
    if (start !== "a station") expect(played.filter((id) => session.isBlacklisted(id))).toEqual([]);
  });
});

describe("adding to an empty queue", () => {
  it("plays the songs added, blocked ones left out, and Up Next is what the engine plays next", async () => {
    const result = service.addToQueue(tracks("s1", BLOCKED, "s2"), "end");
    await vi.runAllTimersAsync();
    expect((await result).kind).toBe("added");
    expect(played).toEqual(["s1"]);
    expectOneTruth();
    expect(ids(session.getDisplaySlices().upcoming)).toEqual(["s2"]);
  });

  it("refuses in a station, whose queue stays the engine's", async () => {
    engine.stations.set("ra.1", ids(SIX));
    await service.playStation({ id: "ra.1", name: "Station", type: "personal" });
    await vi.runAllTimersAsync();
    const before = engine.upcomingIds();
    expect((await service.addToQueue(tracks("x1"), "next")).kind).toBe("station");
    expect(engine.upcomingIds()).toEqual(before);
  });
});
