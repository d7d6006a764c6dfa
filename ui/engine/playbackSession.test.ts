import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PLAYBACK_SESSION_KEY, PlaybackSessionManager, shuffleTracks } from "./playbackSession";
import { ids, memoryStore, seededRandom, track, tracks } from "../test/fakes/fixtures";

function session(random = seededRandom(7)) {
  const store = memoryStore();
  return { s: new PlaybackSessionManager(store, { random }), store };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("shuffleTracks", () => {
  it("returns a permutation and leaves the input alone", () => {
    const list = tracks("a", "b", "c", "d", "e");
    const shuffled = shuffleTracks(list, seededRandom(3));
    expect(ids(list)).toEqual(["a", "b", "c", "d", "e"]);
    expect([...ids(shuffled)].sort()).toEqual(["a", "b", "c", "d", "e"]);
    expect(ids(shuffled)).not.toEqual(ids(list));
  });
});

describe("initialize", () => {
  it.each([
    { name: "order from a start index", mode: "order", start: 2, blocked: [], queue: ["a", "b", "c", "d"], index: 2 },
    { name: "start index past blocked songs", mode: "order", start: 3, blocked: ["b"], queue: ["a", "c", "d"], index: 2 },
    { name: "start index on a blocked song", mode: "order", start: 1, blocked: ["b"], queue: ["a", "c", "d"], index: 0 },
    { name: "station ignores shuffle", mode: "shuffle", start: 1, blocked: [], queue: ["a", "b", "c", "d"], index: 1, station: true },
  ] as const)("$name", ({ mode, start, blocked, queue, index, ...rest }) => {
    const { s } = session();
    s.setBlacklistedIds([...blocked]);
    s.initialize(tracks("a", "b", "c", "d"), start, mode, "station" in rest ? { type: "station", id: "ra.1" } : undefined);
    expect(ids(s.queueTracks)).toEqual(queue);
    expect(s.currentIndex).toBe(index);
  });

  it("in shuffle mode puts the start track first and shuffles only the others", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d", "e", "f"), 3, "shuffle");
    expect(s.queueTracks[0].id).toBe("d");
    expect(s.currentIndex).toBe(0);
    expect([...ids(s.queueTracks)].sort()).toEqual(["a", "b", "c", "d", "e", "f"]);
    expect(ids(s.sourceTracks)).toEqual(["a", "b", "c", "d", "e", "f"]);
  });

  it("in shuffle mode without a start index shuffles the whole list", () => {
    const { s } = session(seededRandom(11));
    s.initialize(tracks("a", "b", "c", "d", "e", "f"), undefined, "shuffle");
    expect(ids(s.queueTracks)).toEqual(ids(shuffleTracks(tracks("a", "b", "c", "d", "e", "f"), seededRandom(11))));
  });
});

describe("modes", () => {
  it("cycles order, shuffle, repeat-one and back, keeping the current track current", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d", "e"), 2);
    expect(s.cycleMode()).toBe("shuffle");
    expect(s.queueTracks[0].id).toBe("c");
    expect(s.currentIndex).toBe(0);
    const shuffled = ids(s.queueTracks);
    expect(s.cycleMode()).toBe("repeat-one");
    expect(ids(s.queueTracks)).toEqual(shuffled);
    expect(s.cycleMode()).toBe("order");
    expect(ids(s.queueTracks)).toEqual(["a", "b", "c", "d", "e"]);
    expect(s.getCurrentTrack()?.id).toBe("c");
  });

  it("setting the mode already in force changes nothing", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c"), 1, "shuffle");
    const before = ids(s.queueTracks);
    s.setMode("shuffle");
    expect(ids(s.queueTracks)).toEqual(before);
  });

  it("is locked in station mode, and the display shows only upcoming tracks", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d"), 1, "order", { type: "station", id: "ra.1" });
    expect(s.cycleMode()).toBe("order");
    s.setMode("shuffle");
    expect(s.mode).toBe("order");
    expect(s.getDisplaySlices()).toMatchObject({ played: [], totalCount: 2, currentIndex: 1 });
    expect(ids(s.getDisplaySlices().upcoming)).toEqual(["c", "d"]);
  });

  it("shows the current track as the only upcoming one in repeat-one", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c"), 1, "repeat-one");
    const slices = s.getDisplaySlices();
    expect(ids(slices.played)).toEqual(["a"]);
    expect(ids(slices.upcoming)).toEqual(["b"]);
    expect(slices.totalCount).toBe(3);
  });
});

describe("advance and retreat", () => {
  it.each([
    { name: "moves to the next track", start: 1, blocked: [], next: "c", index: 2 },
    { name: "wraps from the last to the first", start: 3, blocked: [], next: "a", index: 0 },
    { name: "skips blocked tracks and wraps", start: 2, blocked: ["d", "a"], next: "b", index: 1 },
    { name: "reports nothing when every track is blocked", start: 0, blocked: ["a", "b", "c", "d"], next: null, index: 0 },
  ])("advanceToNext $name", ({ start, blocked, next, index }) => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d"), start);
    s.setBlacklistedIds(blocked);
    const result = s.advanceToNext();
    expect(result.track?.id ?? null).toBe(next);
    expect(result.hasNext).toBe(next !== null);
    expect(s.currentIndex).toBe(index);
  });

  it("advanceToNext in repeat-one returns the current track without moving", () => {
    const { s } = session();
    s.initialize(tracks("a", "b"), 1, "repeat-one");
    expect(s.advanceToNext()).toEqual({ track: track("b"), hasNext: true });
    expect(s.currentIndex).toBe(1);
  });

  it.each([
    { name: "after 3 s restarts the current track", time: 3.5, start: 2, blocked: [], action: "seek-zero", target: "c", index: 2 },
    { name: "at 3 s goes to the previous track", time: 3, start: 2, blocked: [], action: "prev", target: "b", index: 1 },
    { name: "wraps from the first to the last", time: 0, start: 0, blocked: [], action: "prev", target: "d", index: 3 },
    { name: "skips blocked tracks", time: 1, start: 2, blocked: ["b"], action: "prev", target: "a", index: 0 },
    { name: "falls back to the first track when all are blocked", time: 1, start: 2, blocked: ["a", "b", "c", "d"], action: "seek-zero", target: "a", index: 0 },
  ])("retreatToPrevious $name", ({ time, start, blocked, action, target, index }) => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d"), start);
    s.setBlacklistedIds(blocked);
    const result = s.retreatToPrevious(time);
    expect(result.action).toBe(action);
    expect(result.track?.id).toBe(target);
    expect(s.currentIndex).toBe(index);
  });
});

describe("edits and blocking", () => {
  it.each([
    { name: "current track in the middle: the next one takes its place", start: 1, block: "b", queue: ["a", "c", "d"], current: "c" },
    { name: "current track last: the first one becomes current", start: 3, block: "d", queue: ["a", "b", "c"], current: "a" },
    { name: "another track: the current one stays current", start: 2, block: "a", queue: ["b", "c", "d"], current: "c" },
  ])("removeTrackFromActiveSession, $name", ({ start, block, queue, current }) => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d"), start);
    s.removeTrackFromActiveSession(block);
    expect(ids(s.queueTracks)).toEqual(queue);
    expect(ids(s.sourceTracks)).toEqual(queue);
    expect(s.getCurrentTrack()?.id).toBe(current);
    expect(s.isBlacklisted(block)).toBe(true);
  });

  it("blocks by catalogue id, covering a library entry of the same song", () => {
    const { s } = session();
    s.initialize([track("a"), track("i.lib", { catalogId: "b" }), track("c")], 0);
    s.removeTrackFromActiveSession("b");
    expect(ids(s.queueTracks)).toEqual(["a", "c"]);
    expect(s.isBlacklisted("")).toBe(false);
  });

  it("removing an entry before the current one keeps the same track current", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d"), 2);
    s.removeTrack(0);
    expect(s.getCurrentTrack()?.id).toBe("c");
    s.removeTrack(2);
    s.removeTrack(7);
    expect(ids(s.queueTracks)).toEqual(["b", "c"]);
    expect(ids(s.sourceTracks)).toEqual(["b", "c"]);
  });

  it("clearQueue empties both lists or keeps only the current track", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c"), 1);
    s.clearQueue(true);
    expect(ids(s.queueTracks)).toEqual(["b"]);
    s.clearQueue();
    expect(s.queueTracks).toEqual([]);
    expect(s.getDisplaySlices()).toEqual({ nowPlaying: null, upcoming: [], played: [], totalCount: 0, currentIndex: 0 });
  });

  it("getRemainingCatalogIds starts at the current position by default", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c"), 1);
    expect(s.getRemainingCatalogIds()).toEqual(["b", "c"]);
    expect(s.getRemainingCatalogIds(-4)).toEqual(["a", "b", "c"]);
  });
});

describe("insertNext and append", () => {
  // The queue a..e with b playing; "inOrder" is the queue once the mode is set to order.
  it.each([
    { name: "play next in order", mode: "order", act: "next", given: ["x", "y"], kind: "added", upNext: ["x", "y", "c"], inOrder: ["a", "b", "x", "y", "c", "d", "e"] },
    { name: "add to queue in order", mode: "order", act: "end", given: ["x"], kind: "added", upNext: ["c", "d", "e", "x"], inOrder: ["a", "b", "c", "d", "e", "x"] },
    { name: "an upcoming song moves instead of being listed twice", mode: "order", act: "next", given: ["d"], kind: "added", upNext: ["d", "c", "e"], inOrder: ["a", "b", "d", "c", "e"] },
    { name: "a played song comes again, its place in the history kept", mode: "order", act: "next", given: ["a"], kind: "added", upNext: ["a", "c"], inOrder: ["a", "b", "a", "c", "d", "e"] },
    { name: "the playing song is not added", mode: "order", act: "end", given: ["b"], kind: "added", upNext: ["c", "d", "e"], inOrder: ["a", "b", "c", "d", "e"] },
    { name: "blocked songs are left out", mode: "order", act: "next", given: ["z", "x", "z"], blocked: ["z"], kind: "added", upNext: ["x", "c"], inOrder: ["a", "b", "x", "c", "d", "e"] },
    { name: "only blocked songs: nothing changes", mode: "order", act: "end", given: ["z"], blocked: ["z"], kind: "blocked", upNext: ["c", "d", "e"], inOrder: ["a", "b", "c", "d", "e"] },
    { name: "play next while shuffled, kept after the playing song in order", mode: "shuffle", act: "next", given: ["x"], kind: "added", upNext: ["x"], inOrder: ["a", "b", "x", "c", "d", "e"] },
    { name: "add to queue while shuffled", mode: "shuffle", act: "end", given: ["x"], kind: "added", upNext: [], last: "x", inOrder: ["a", "b", "c", "d", "e", "x"] },
    { name: "play next under repeat-one plays once repeat-one is left", mode: "repeat-one", act: "next", given: ["x"], kind: "added", upNext: ["b"], inOrder: ["a", "b", "x", "c", "d", "e"] },
    { name: "a station refuses", mode: "order", station: true, act: "next", given: ["x"], kind: "station", upNext: ["c", "d", "e"], inOrder: ["a", "b", "c", "d", "e"] },
    { name: "an empty queue takes the songs", mode: "order", empty: true, act: "end", given: ["x", "y"], kind: "added", upNext: ["y"], inOrder: ["x", "y"] },
  ] as const)("$name", (c) => {
    const { s } = session();
    s.setBlacklistedIds("blocked" in c && c.blocked ? [...c.blocked] : []);
    if (!("empty" in c)) {
      s.initialize(tracks("a", "b", "c", "d", "e"), 1, c.mode === "shuffle" ? "shuffle" : "order", "station" in c ? { type: "station", id: "ra.1" } : undefined);
      if (c.mode === "repeat-one") s.setMode("repeat-one");
    }
    const given = tracks(...c.given);
    const result = c.act === "next" ? s.insertNext(given) : s.append(given);
    expect(result.kind).toBe(c.kind);
    const upcoming = ids(s.getDisplaySlices().upcoming);
    expect(upcoming.slice(0, c.upNext.length)).toEqual(c.upNext);
    if ("last" in c) expect(upcoming.at(-1)).toBe(c.last);
    s.setMode("order");
    expect(ids(s.queueTracks)).toEqual(c.inOrder);
  });

  it("is written to the store", async () => {
    const { s, store } = session();
    s.initialize(tracks("a", "b"), 0);
    s.insertNext(tracks("x"));
    await vi.runAllTimersAsync();
    expect(ids(JSON.parse(store.data.get(PLAYBACK_SESSION_KEY)!).queueTracks)).toEqual(["a", "x", "b"]);
  });
});

describe("moveTrack", () => {
  it.each([
    { name: "down", from: 2, to: 4, moved: true, queue: ["a", "b", "d", "e", "c"] },
    { name: "up", from: 4, to: 2, moved: true, queue: ["a", "b", "e", "c", "d"] },
    { name: "onto the playing song", from: 3, to: 1, moved: false, queue: ["a", "b", "c", "d", "e"] },
    { name: "a played song", from: 0, to: 3, moved: false, queue: ["a", "b", "c", "d", "e"] },
    { name: "past the end", from: 2, to: 5, moved: false, queue: ["a", "b", "c", "d", "e"] },
  ])("$name", ({ from, to, moved, queue }) => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d", "e"), 1);
    expect(s.moveTrack(from, to)).toBe(moved);
    expect(ids(s.queueTracks)).toEqual(queue);
    expect(ids(s.sourceTracks)).toEqual(queue);
  });

  it("while shuffled keeps the new neighbour in the started list", () => {
    const { s } = session();
    s.initialize(tracks("a", "b", "c", "d", "e"), 1, "shuffle");
    const [, second, , , last] = ids(s.queueTracks);
    s.moveTrack(4, 1);
    expect(ids(s.queueTracks).slice(0, 3)).toEqual(["b", last, second]);
    s.setMode("order");
    expect(ids(s.queueTracks).indexOf(last)).toBe(ids(s.queueTracks).indexOf("b") + 1);
  });
});

describe("persistence", () => {
  it("writes once for ten changes within 400 ms", async () => {
    const { s, store } = session();
    for (let i = 0; i < 10; i += 1) {
      s.initialize(tracks("a", "b", "c"), i % 3);
      await vi.advanceTimersByTimeAsync(40);
    }
    expect(store.writes).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(500);
    expect(store.writes).toHaveLength(1);
    expect(JSON.parse(store.writes[0])).toMatchObject({ currentIndex: 0, mode: "order", context: { type: "custom" } });
  });

  it("stores a cleared queue as cleared, so the earlier one is not restored", async () => {
    const { s, store } = session();
    s.initialize(tracks("a", "b"), 1);
    await vi.advanceTimersByTimeAsync(500);
    s.clearQueue();
    await vi.advanceTimersByTimeAsync(500);
    expect(store.writes).toHaveLength(2);
    expect(JSON.parse(store.data.get(PLAYBACK_SESSION_KEY)!).queueTracks).toEqual([]);
    const next = new PlaybackSessionManager(store);
    expect(await next.restore()).toBeNull();
    expect(next.queueTracks).toEqual([]);
  });

  it("rewrites the position at most every five seconds while only the time moves", async () => {
    const { s, store } = session();
    s.initialize(tracks("a"), 0);
    await vi.advanceTimersByTimeAsync(500);
    for (let t = 1; t <= 24; t += 1) {
      s.updatePlaybackTime(t * 0.25);
      await vi.advanceTimersByTimeAsync(250);
    }
    expect(store.writes.length).toBe(2);
    expect(JSON.parse(store.writes[1]).playbackTime).toBeGreaterThan(4);
  });

  it("logs a failed write and carries on", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const s = new PlaybackSessionManager({
      read: async () => null,
      write: async () => Promise.reject("database is locked"),
    });
    s.initialize(tracks("a"));
    await vi.advanceTimersByTimeAsync(500);
    expect(warn).toHaveBeenCalledWith("[PlaybackSessionManager persist error]", "database is locked");
  });

  it("restores a stored record with defaults and a clamped position", async () => {
    const { store } = session();
    store.data.set(PLAYBACK_SESSION_KEY, JSON.stringify({ queueTracks: tracks("a", "b"), currentIndex: 9, mode: "bogus" }));
    const s = new PlaybackSessionManager(store);
    const record = await s.restore();
    expect(record).toMatchObject({ mode: "order", currentIndex: 1, playbackTime: 0, context: { type: "custom" } });
    expect(s.getCurrentTrack()?.id).toBe("b");
    expect(s.isStation).toBe(false);
  });

  it.each([
    { name: "nothing stored", text: undefined, warns: false },
    { name: "an empty queue", text: JSON.stringify({ queueTracks: [] }), warns: false },
    { name: "a non-object", text: "42", warns: false },
    { name: "unreadable JSON", text: "{oops", warns: true },
  ])("restore gives null for $name", async ({ text, warns }) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const store = memoryStore(text === undefined ? {} : { [PLAYBACK_SESSION_KEY]: text });
    expect(await new PlaybackSessionManager(store).restore()).toBeNull();
    expect(warn.mock.calls.some((c) => c[0] === "[PlaybackSessionManager restore error]")).toBe(warns);
  });

  it("restore leaves a queue alone when the caller says it may not apply", async () => {
    const store = memoryStore({ [PLAYBACK_SESSION_KEY]: JSON.stringify({ queueTracks: tracks("x") }) });
    const s = new PlaybackSessionManager(store);
    s.initialize(tracks("a", "b"));
    expect(await s.restore(() => false)).toBeNull();
    expect(ids(s.queueTracks)).toEqual(["a", "b"]);
  });
});
