// The UI's own model of the play queue: the list the user started (without
// blocked songs), the same list in play order, the current position, the
// playback mode, the blocked-song set and where the queue came from. It is the
// one truth of what plays next: the player controller makes the engine follow
// it. It does no engine calls; every change ends with a debounced write of the
// session record to the local store, so the last queue (or the fact that it
// was cleared) survives a restart.

import type { PlaybackMode, Track } from "../shared/trackTypes";
import type { PlaybackContext, QueueDisplaySlices } from "./types";

export const PLAYBACK_SESSION_KEY = "fenwa:playback_session";
export const PERSIST_DEBOUNCE_MS = 500;
/** While only the position moves, the record is rewritten at most this often. */
export const POSITION_PERSIST_INTERVAL_MS = 5000;

const NEXT_MODE: Record<PlaybackMode, PlaybackMode> = {
  order: "shuffle",
  shuffle: "repeat-one",
  "repeat-one": "order",
};
const MODES = Object.keys(NEXT_MODE) as PlaybackMode[];

/** The stored form of the session, under `PLAYBACK_SESSION_KEY`. */
export interface PlaybackSessionRecord {
  context: PlaybackContext;
  mode: PlaybackMode;
  sourceTracks: Track[];
  queueTracks: Track[];
  currentIndex: number;
  playbackTime: number;
  updatedAt: number;
}

/** Where the record is kept (the local store's synchronisation markers). */
export interface SessionStore {
  read(key: string): Promise<string | null>;
  write(key: string, value: string): Promise<void>;
}

export interface NextResult {
  track: Track | null;
  hasNext: boolean;
}

/**
 * What an insertion into the queue did: the songs added (blocked ones and the
 * playing one left out), or a refusal: a station's songs come from the
 * service, and nothing is left when every song given is blocked.
 */
export type QueueAddResult = { kind: "added"; tracks: Track[] } | { kind: "station" } | { kind: "blocked" };

export interface PreviousResult {
  action: "seek-zero" | "prev";
  track: Track | null;
}

/** A shuffled copy (Fisher-Yates); the input is left as it is. */
export function shuffleTracks(list: readonly Track[], random: () => number = Math.random): Track[] {
  const out = [...list];
  for (let i = out.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
}

/** The id a track is blocked under: its catalogue id when set, else its id. */
export function blockIdentity(track: Track): string {
  return track.catalogId || track.id;
}

function clamp(value: number, min: number, max: number): number {
  return Math.min(Math.max(value, min), max);
}

function isTrackLike(value: unknown): value is Track {
  return typeof value === "object" && value !== null && typeof (value as Track).id === "string" && (value as Track).id !== "";
}

function tracksOf(value: unknown): Track[] {
  return Array.isArray(value) ? value.filter(isTrackLike) : [];
}

export interface SessionOptions {
  random?: () => number;
  now?: () => number;
}

export class PlaybackSessionManager {
  context: PlaybackContext = { type: "custom" };
  mode: PlaybackMode = "order";
  isStation = false;
  sourceTracks: Track[] = [];
  queueTracks: Track[] = [];
  currentIndex = 0;
  playbackTime = 0;
  blacklistedIds = new Set<string>();
  /**
   * Set while the queue is one the engine resolved itself (a song, an album or
   * playlist started by id, a station): the engine's list is then taken over
   * as it arrives. Any start from a track list or any edit ends it.
   */
  followsEngine = false;

  private persistTimer: ReturnType<typeof setTimeout> | null = null;
  private lastPersistAt = 0;
  private readonly store: SessionStore;
  private readonly random: () => number;
  private readonly now: () => number;

  constructor(store: SessionStore, options: SessionOptions = {}) {
    this.store = store;
    this.random = options.random ?? Math.random;
    this.now = options.now ?? Date.now;
  }

  getCurrentTrack(): Track | null {
    if (this.queueTracks.length === 0) return null;
    return this.queueTracks[clamp(this.currentIndex, 0, this.queueTracks.length - 1)];
  }

  initialize(
    tracks: readonly Track[],
    startIndex?: number,
    mode: PlaybackMode = "order",
    context: PlaybackContext = { type: "custom" },
  ): void {
    this.context = context;
    this.isStation = context.type === "station";
    this.mode = mode;
    this.followsEngine = false;
    const filtered = this.filterBlacklisted([...tracks]);
    this.sourceTracks = filtered;
    if (filtered.length === 0) {
      this.queueTracks = [];
      this.currentIndex = 0;
      this.persistDebounced();
      return;
    }
    let start = 0;
    const requested = startIndex === undefined ? undefined : tracks[startIndex];
    if (requested) {
      const found = filtered.findIndex((t) => t.id === requested.id);
      if (found >= 0) start = found;
    }
    if (mode === "shuffle" && !this.isStation) {
      if (startIndex === undefined) {
        this.queueTracks = shuffleTracks(filtered, this.random);
      } else {
        const first = filtered[start];
        this.queueTracks = [first, ...shuffleTracks(filtered.filter((_, i) => i !== start), this.random)];
      }
      this.currentIndex = 0;
    } else {
      this.queueTracks = [...filtered];
      this.currentIndex = start;
    }
    this.persistDebounced();
  }

  cycleMode(): PlaybackMode {
    if (!this.isStation) this.setMode(NEXT_MODE[this.mode]);
    return this.mode;
  }

  setMode(mode: PlaybackMode): void {
    if (this.isStation) return;
    const unchanged = mode === this.mode;
    this.followsEngine = false;
    this.mode = mode;
    const current = this.getCurrentTrack();
    const base = this.filterBlacklisted(this.sourceTracks.length > 0 ? this.sourceTracks : this.queueTracks);
    if (base.length === 0 || (unchanged && this.queueTracks.length > 0)) {
      this.persistDebounced();
      return;
    }
    if (mode === "shuffle") {
      this.queueTracks = current?.id
        ? [current, ...shuffleTracks(base.filter((t) => t.id !== current.id), this.random)]
        : shuffleTracks(base, this.random);
      this.currentIndex = 0;
    } else if (mode === "order") {
      this.queueTracks = [...base];
      this.currentIndex = Math.max(0, current ? base.findIndex((t) => t.id === current.id) : 0);
    }
    this.persistDebounced();
  }

  /**
   * Makes the entry with the track's id current. The search starts at the
   * current entry and goes forward (wrapping), so with a song listed twice
   * the entry that playback has reached is chosen.
   */
  syncNowPlaying(track: Track | null): void {
    if (!track?.id) return;
    const index = this.indexOfSong(track.id, this.currentIndex);
    if (index >= 0 && index !== this.currentIndex) {
      this.currentIndex = index;
      this.persistDebounced();
    }
  }

  /**
   * The queue position of a song, by its id or catalogue id, searching from
   * `from` forward and wrapping; -1 when it is not queued.
   */
  indexOfSong(songId: string, from = 0): number {
    const n = this.queueTracks.length;
    if (!songId || n === 0) return -1;
    const start = clamp(from, 0, n - 1);
    for (let step = 0; step < n; step += 1) {
      const index = (start + step) % n;
      const t = this.queueTracks[index];
      if (t.id === songId || blockIdentity(t) === songId) return index;
    }
    return -1;
  }

  /**
   * Takes over the list the engine resolved (while `followsEngine`, or for a
   * station), without blocked songs (a station skips them when it reaches
   * them); the entry with the
   * id of the engine's now-playing item becomes current.
   */
  adoptEngineQueue(tracks: Track[], nowPlayingId: string | undefined): void {
    if (tracks.length === 0) return;
    this.queueTracks = this.filterBlacklisted(tracks);
    if (!this.isStation) this.sourceTracks = [...this.queueTracks];
    const index = nowPlayingId ? this.indexOfSong(nowPlayingId, this.currentIndex) : -1;
    this.currentIndex = index >= 0 ? index : clamp(this.currentIndex, 0, Math.max(0, this.queueTracks.length - 1));
    this.persistDebounced();
  }

  getDisplaySlices(): QueueDisplaySlices {
    const queue = this.queueTracks;
    if (queue.length === 0) {
      return { nowPlaying: null, upcoming: [], played: [], totalCount: 0, currentIndex: 0 };
    }
    const t = clamp(this.currentIndex, 0, queue.length - 1);
    const nowPlaying = queue[t];
    if (this.isStation) {
      const upcoming = queue.slice(t + 1);
      return { nowPlaying, upcoming, played: [], totalCount: upcoming.length, currentIndex: t };
    }
    const upcoming = this.mode === "repeat-one" ? [nowPlaying] : queue.slice(t + 1);
    return { nowPlaying, upcoming, played: queue.slice(0, t), totalCount: queue.length, currentIndex: t };
  }

  advanceToNext(): NextResult {
    const n = this.queueTracks.length;
    if (n === 0) return { track: null, hasNext: false };
    if (this.mode === "repeat-one") {
      const current = this.getCurrentTrack();
      return { track: current, hasNext: current !== null };
    }
    for (let step = 1; step <= n; step += 1) {
      const index = (this.currentIndex + step) % n;
      const track = this.queueTracks[index];
      if (!this.isBlacklisted(blockIdentity(track))) {
        this.currentIndex = index;
        this.persistDebounced();
        return { track, hasNext: true };
      }
    }
    return { track: null, hasNext: false };
  }

  retreatToPrevious(playbackTime: number): PreviousResult {
    const n = this.queueTracks.length;
    if (n === 0) return { action: "seek-zero", track: null };
    if (playbackTime > 3 || this.mode === "repeat-one") {
      return { action: "seek-zero", track: this.getCurrentTrack() };
    }
    for (let step = 1; step <= n; step += 1) {
      const index = (((this.currentIndex - step) % n) + n) % n;
      const track = this.queueTracks[index];
      if (!this.isBlacklisted(blockIdentity(track))) {
        this.currentIndex = index;
        this.persistDebounced();
        return { action: "prev", track };
      }
    }
    this.currentIndex = 0;
    this.persistDebounced();
    return { action: "seek-zero", track: this.queueTracks[0] };
  }

  /** Puts the songs right after the playing one, in the order given. */
  insertNext(tracks: readonly Track[]): QueueAddResult {
    return this.insert(tracks, "next");
  }

  /** Puts the songs at the end of the queue, in the order given. */
  append(tracks: readonly Track[]): QueueAddResult {
    return this.insert(tracks, "end");
  }

  /**
   * A song given that is already upcoming moves to its new place rather than
   * being listed twice. The list the user started (`sourceTracks`) takes the
   * songs at the same place, so that a change of mode keeps them. On an empty
   * queue the songs become the queue, the first one current.
   */
  private insert(given: readonly Track[], where: "next" | "end"): QueueAddResult {
    if (this.isStation) return { kind: "station" };
    const current = this.getCurrentTrack();
    const seen = new Set<string>();
    const allowed = this.filterBlacklisted([...given]);
    if (allowed.length === 0) return { kind: "blocked" };
    const added = allowed.filter((t) => {
      if (t.id === current?.id || seen.has(t.id)) return false;
      seen.add(t.id);
      return true;
    });
    if (added.length === 0) return { kind: "added", tracks: [] };
    this.followsEngine = false;
    if (!current) {
      this.context = { type: "custom" };
      this.queueTracks = [...added];
      this.sourceTracks = [...added];
      this.currentIndex = 0;
      this.persistDebounced();
      return { kind: "added", tracks: added };
    }
    const index = clamp(this.currentIndex, 0, this.queueTracks.length - 1);
    // Played songs stay where they were in the queue; in the started list every copy moves.
    const queue = this.queueTracks.filter((t, i) => i <= index || !seen.has(t.id));
    this.queueTracks =
      where === "next" ? [...queue.slice(0, index + 1), ...added, ...queue.slice(index + 1)] : [...queue, ...added];
    this.currentIndex = index;
    const source = this.sourceTracks.filter((t) => !seen.has(t.id));
    const sourceIndex = source.findIndex((t) => t.id === current.id);
    this.sourceTracks =
      where === "next" && sourceIndex >= 0
        ? [...source.slice(0, sourceIndex + 1), ...added, ...source.slice(sourceIndex + 1)]
        : [...source, ...added];
    this.persistDebounced();
    return { kind: "added", tracks: added };
  }

  /**
   * Moves the upcoming song at queue position `from` to position `to` (both
   * after the playing one). In the list the user started it moves to just
   * after the song it now follows, so the order survives a change of mode.
   */
  moveTrack(from: number, to: number): boolean {
    const n = this.queueTracks.length;
    const first = this.currentIndex + 1;
    const valid = (i: number) => Number.isInteger(i) && i >= first && i < n;
    if (this.isStation || !valid(from) || !valid(to) || from === to) return false;
    this.followsEngine = false;
    const [moved] = this.queueTracks.splice(from, 1);
    this.queueTracks.splice(to, 0, moved);
    const sourceFrom = this.sourceTracks.findIndex((t) => t.id === moved.id);
    if (sourceFrom >= 0) {
      this.sourceTracks.splice(sourceFrom, 1);
      const before = this.queueTracks[to - 1];
      this.sourceTracks.splice(this.sourceTracks.findIndex((t) => t.id === before.id) + 1, 0, moved);
    }
    this.persistDebounced();
    return true;
  }

  removeTrack(position: number): void {
    if (!Number.isInteger(position) || position < 0 || position >= this.queueTracks.length) return;
    this.followsEngine = false;
    const [removed] = this.queueTracks.splice(position, 1);
    const sourceIndex = this.sourceTracks.findIndex((t) => t.id === removed.id);
    if (sourceIndex >= 0) this.sourceTracks.splice(sourceIndex, 1);
    if (position < this.currentIndex) {
      this.currentIndex = Math.max(0, this.currentIndex - 1);
    } else if (this.currentIndex >= this.queueTracks.length) {
      this.currentIndex = Math.max(0, this.queueTracks.length - 1);
    }
    this.persistDebounced();
  }

  clearQueue(keepCurrent = false): void {
    const current = keepCurrent ? this.getCurrentTrack() : null;
    this.queueTracks = current ? [current] : [];
    this.sourceTracks = current ? [current] : [];
    this.currentIndex = 0;
    this.followsEngine = false;
    this.persistDebounced();
  }

  getRemainingCatalogIds(start: number = this.currentIndex): string[] {
    const from = clamp(start, 0, this.queueTracks.length);
    return this.queueTracks.slice(from).map((t) => t.id);
  }

  setBlacklistedIds(ids: readonly string[]): void {
    this.blacklistedIds = new Set(ids);
  }

  isBlacklisted(catalogId: string | undefined | null): boolean {
    return Boolean(catalogId) && this.blacklistedIds.has(catalogId as string);
  }

  filterBlacklisted(tracks: Track[]): Track[] {
    if (this.blacklistedIds.size === 0) return tracks;
    return tracks.filter((t) => !this.isBlacklisted(blockIdentity(t)));
  }

  removeTrackFromActiveSession(catalogId: string): void {
    this.blacklistedIds.add(catalogId);
    this.followsEngine = false;
    const current = this.getCurrentTrack();
    const currentRemoved = current !== null && blockIdentity(current) === catalogId;
    const keep = (t: Track) => blockIdentity(t) !== catalogId;
    this.sourceTracks = this.sourceTracks.filter(keep);
    this.queueTracks = this.queueTracks.filter(keep);
    if (this.queueTracks.length === 0) {
      this.currentIndex = 0;
    } else if (currentRemoved) {
      if (this.currentIndex >= this.queueTracks.length) this.currentIndex = 0;
    } else {
      this.currentIndex = Math.max(0, current ? this.queueTracks.findIndex((t) => t.id === current.id) : 0);
    }
    this.persistDebounced();
  }

  unblacklistTrack(catalogId: string): void {
    this.blacklistedIds.delete(catalogId);
  }

  /** Keeps the position stored with the session current while a track plays. */
  updatePlaybackTime(seconds: number): void {
    this.playbackTime = seconds;
    if (this.persistTimer === null && this.now() - this.lastPersistAt >= POSITION_PERSIST_INTERVAL_MS) {
      this.persistDebounced();
    }
  }

  persistDebounced(): void {
    if (this.persistTimer !== null) clearTimeout(this.persistTimer);
    this.persistTimer = setTimeout(() => {
      this.persistTimer = null;
      void this.persist();
    }, PERSIST_DEBOUNCE_MS);
  }

  /** Writes the session; an emptied queue is written too, so a cleared queue stays cleared. */
  async persist(): Promise<void> {
    const record: PlaybackSessionRecord = {
      context: this.context,
      mode: this.mode,
      sourceTracks: this.sourceTracks,
      queueTracks: this.queueTracks,
      currentIndex: this.currentIndex,
      playbackTime: this.playbackTime,
      updatedAt: this.now(),
    };
    this.lastPersistAt = record.updatedAt;
    try {
      await this.store.write(PLAYBACK_SESSION_KEY, JSON.stringify(record));
    } catch (error) {
      console.warn("[PlaybackSessionManager persist error]", error);
    }
  }

  /**
   * Reads the stored session and applies it. `canApply` is asked after the
   * read, so a queue the user started meanwhile is not overwritten.
   */
  async restore(canApply: () => boolean = () => true): Promise<PlaybackSessionRecord | null> {
    try {
      const text = await this.store.read(PLAYBACK_SESSION_KEY);
      if (text === null || text === undefined) return null;
      const parsed: unknown = JSON.parse(text);
      if (typeof parsed !== "object" || parsed === null) return null;
      const raw = parsed as Partial<Record<keyof PlaybackSessionRecord, unknown>>;
      const stored = tracksOf(raw.queueTracks);
      if (stored.length === 0 || !canApply()) return null;
      const context =
        typeof raw.context === "object" && raw.context !== null ? (raw.context as PlaybackContext) : { type: "custom" as const };
      const mode = MODES.includes(raw.mode as PlaybackMode) ? (raw.mode as PlaybackMode) : "order";
      const storedIndex = clamp(
        typeof raw.currentIndex === "number" && Number.isFinite(raw.currentIndex) ? Math.trunc(raw.currentIndex) : 0,
        0,
        stored.length - 1,
      );
      // Songs blocked since the record was written are left out; when the
      // current one is among them, the next one takes its place.
      const queueTracks = this.filterBlacklisted(stored);
      if (queueTracks.length === 0) return null;
      const storedCurrent = stored[storedIndex];
      const index = this.isBlacklisted(blockIdentity(storedCurrent))
        ? stored.slice(0, storedIndex).filter((t) => !this.isBlacklisted(blockIdentity(t))).length
        : queueTracks.indexOf(storedCurrent);
      const time = typeof raw.playbackTime === "number" && Number.isFinite(raw.playbackTime) ? raw.playbackTime : 0;
      this.context = context;
      this.mode = mode;
      this.sourceTracks = this.filterBlacklisted(tracksOf(raw.sourceTracks));
      this.queueTracks = queueTracks;
      this.currentIndex = clamp(index, 0, queueTracks.length - 1);
      this.playbackTime = time;
      return {
        context,
        mode,
        sourceTracks: this.sourceTracks,
        queueTracks,
        currentIndex: this.currentIndex,
        playbackTime: time,
        updatedAt: typeof raw.updatedAt === "number" ? raw.updatedAt : 0,
      };
    } catch (error) {
      console.warn("[PlaybackSessionManager restore error]", error);
      return null;
    }
  }
}
