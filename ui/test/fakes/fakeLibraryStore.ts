/**
 * An in-memory library store with the host's store commands (db_*): the same
 * argument keys, answers, orderings, limits and de-duplication as the host.
 */
import {
  blacklistFields,
  blacklistInputFields,
  favoriteFields,
  playHistoryFields,
  playHistoryInputFields,
  playlistFields,
  trackFields,
  type BlacklistRecord,
  type FavoriteRecord,
  type PlayHistoryRecord,
  type PlaylistRecord,
  type RecordFields,
  type TrackRecord,
} from "../../foundation/records";
import { arg, INT64, U32_MAX, type Json, type JsonObject, type Param } from "./argChecks";

export interface FakeCommand {
  params: Param[];
  run(args: JsonObject): Json | Promise<Json>;
}

const str = arg.string();

/** The host's check of a record argument, from the record's fields. */
function recordCheck(fields: RecordFields) {
  const int = arg.integer(INT64.min, INT64.max);
  return arg.record(
    Object.fromEntries(
      Object.entries(fields).map(([name, kind]) => [
        name,
        { check: kind.startsWith("text") ? str : int, optional: kind.endsWith("?") },
      ]),
    ),
  );
}

/** The record as the host answers it: every field in column order, null for an absent one. */
function answered(fields: RecordFields, record: object): JsonObject {
  const given = record as Record<string, Json | undefined>;
  return Object.fromEntries(Object.keys(fields).map((name) => [name, given[name] ?? null]));
}

const trackRecord = recordCheck(trackFields);
const playlistRecord = recordCheck(playlistFields);
const playHistoryInput = recordCheck(playHistoryInputFields);
const favoriteRecord = recordCheck(favoriteFields);
const blacklistInput = recordCheck(blacklistInputFields);

const limitParam: Param = { key: "limit", check: arg.integer(0n, U32_MAX), optional: true };

const orNull = <T>(value: T | undefined): T | null => (value === undefined ? null : value);

/** Newest first by a timestamp; equal timestamps put the later write first. */
function newestFirst<T extends { seq: number }>(rows: T[], time: (row: T) => number): T[] {
  return [...rows].sort((a, b) => time(b) - time(a) || b.seq - a.seq);
}

type Stored<T> = T & { seq: number };

export class FakeLibraryStore {
  readonly tracks = new Map<string, Stored<TrackRecord>>();
  readonly playlists = new Map<string, Stored<PlaylistRecord>>();
  readonly history: PlayHistoryRecord[] = [];
  readonly favorites = new Map<string, Stored<FavoriteRecord>>();
  readonly syncMeta = new Map<string, string>();
  readonly blacklist = new Map<string, Stored<BlacklistRecord>>();
  private seq = 0;
  private historyId = 0;

  /** `now` is the store's clock, whole seconds since the epoch. */
  constructor(private readonly now: () => number) {}

  commands(): Record<string, FakeCommand> {
    return {
      db_save_tracks: {
        params: [{ key: "tracks", check: arg.arrayOf(trackRecord) }],
        run: ({ tracks }) => this.saveStamped(this.tracks, trackFields, tracks as unknown as TrackRecord[]),
      },
      db_get_track: {
        params: [{ key: "id", check: str }],
        run: ({ id }) => this.trackOut(this.tracks.get(id as string)),
      },
      db_get_tracks_by_ids: {
        params: [{ key: "ids", check: arg.arrayOf(str) }],
        run: ({ ids }) => this.tracksByIds(ids as string[]),
      },
      db_save_playlists: {
        params: [{ key: "playlists", check: arg.arrayOf(playlistRecord) }],
        run: ({ playlists }) => this.saveStamped(this.playlists, playlistFields, playlists as unknown as PlaylistRecord[]),
      },
      db_get_playlists: {
        params: [],
        run: () => newestFirst([...this.playlists.values()], (p) => p.updated_at).map((p) => this.playlistOut(p)),
      },
      db_get_playlist: {
        params: [{ key: "id", check: str }],
        run: ({ id }) => this.playlistOut(this.playlists.get(id as string)),
      },
      db_record_play: {
        params: [{ key: "record", check: playHistoryInput }],
        run: ({ record }) => this.recordPlay(record as JsonObject),
      },
      db_get_history: {
        params: [limitParam],
        run: ({ limit }) => {
          const rows = [...this.history].sort((a, b) => b.played_at - a.played_at || b.id - a.id);
          return rows.slice(0, limit === null ? 50 : Math.min(limit as number, 100)) as unknown as Json;
        },
      },
      db_save_favorites: {
        params: [{ key: "favorites", check: arg.arrayOf(favoriteRecord) }],
        run: ({ favorites }) => this.saveFavorites(favorites as unknown as FavoriteRecord[]),
      },
      db_add_favorite: {
        params: [{ key: "favorite", check: favoriteRecord }],
        run: ({ favorite }) => this.saveFavorites([favorite as unknown as FavoriteRecord]),
      },
      db_remove_favorite: {
        params: [{ key: "id", check: str }],
        run: ({ id }) => {
          for (const [key, row] of this.favorites) {
            if (row.id === id || row.catalog_id === id) this.favorites.delete(key);
          }
          return null;
        },
      },
      db_get_favorite_ids: { params: [], run: () => this.favoriteIds() },
      db_get_favorites: {
        params: [limitParam],
        run: ({ limit }) =>
          newestFirst([...this.favorites.values()], (f) => f.created_at)
            .slice(0, limit === null ? 500 : Math.min(limit as number, 1000))
            .map((f) => this.favoriteOut(f)),
      },
      db_get_sync_meta: {
        params: [{ key: "key", check: str }],
        run: ({ key }) => orNull(this.syncMeta.get(key as string)),
      },
      db_set_sync_meta: {
        params: [
          { key: "key", check: str },
          { key: "value", check: str },
        ],
        run: ({ key, value }) => {
          this.syncMeta.set(key as string, value as string);
          return null;
        },
      },
      db_add_to_blacklist: {
        params: [{ key: "record", check: blacklistInput }],
        run: ({ record }) => {
          const input = record as JsonObject;
          const row = answered(blacklistFields, { ...input, created_at: this.now() }) as unknown as BlacklistRecord;
          this.blacklist.set(row.catalog_id, { ...row, seq: ++this.seq });
          return null;
        },
      },
      db_remove_from_blacklist: {
        params: [{ key: "catalogId", check: str }],
        run: ({ catalogId }) => {
          this.blacklist.delete(catalogId as string);
          return null;
        },
      },
      db_get_blacklist_ids: {
        params: [],
        run: () => newestFirst([...this.blacklist.values()], (b) => b.created_at).map((b) => b.catalog_id),
      },
      db_get_blacklist: {
        params: [],
        run: () =>
          newestFirst([...this.blacklist.values()], (b) => b.created_at).map((b) => answered(blacklistFields, b)),
      },
    };
  }

  /** Stores the records by id as the host answers them, every one with the store's clock as `updated_at`. */
  private saveStamped<T extends { id: string }>(rows: Map<string, Stored<T>>, fields: RecordFields, records: T[]): null {
    const updatedAt = this.now();
    for (const record of records) {
      rows.set(record.id, { ...answered(fields, record), updated_at: updatedAt, seq: ++this.seq } as unknown as Stored<T>);
    }
    return null;
  }

  private trackOut(t: TrackRecord | undefined): JsonObject | null {
    return t ? answered(trackFields, t) : null;
  }

  private tracksByIds(ids: string[]): Json {
    const result: Json[] = [];
    const seen = new Set<string>();
    for (const id of ids) {
      const row = this.tracks.get(id);
      if (!row || seen.has(id)) continue;
      seen.add(id);
      result.push(this.trackOut(row));
    }
    return result;
  }

  private playlistOut(p: PlaylistRecord | undefined): JsonObject | null {
    return p ? answered(playlistFields, p) : null;
  }

  private recordPlay(input: JsonObject): null {
    const now = this.now();
    const recent = this.history.some((row) => row.track_id === input.track_id && row.played_at >= now - 5);
    if (recent) return null;
    this.history.push(
      answered(playHistoryFields, { ...input, id: ++this.historyId, played_at: now }) as unknown as PlayHistoryRecord,
    );
    return null;
  }

  private saveFavorites(favorites: FavoriteRecord[]): null {
    for (const f of favorites) {
      const existing = this.favorites.get(f.id);
      this.favorites.set(f.id, { ...this.favoriteOut(f), seq: existing?.seq ?? ++this.seq } as Stored<FavoriteRecord>);
    }
    return null;
  }

  private favoriteOut(f: FavoriteRecord): JsonObject {
    return answered(favoriteFields, f);
  }

  /** Every favourite's id, each followed by its catalogue id when that is not yet listed. */
  private favoriteIds(): string[] {
    const ids: string[] = [];
    for (const row of this.favorites.values()) {
      ids.push(row.id);
      if (row.catalog_id && !ids.includes(row.catalog_id)) ids.push(row.catalog_id);
    }
    return ids;
  }
}
