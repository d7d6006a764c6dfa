/**
 * Opening a playlist from the local store, without any request: its cached
 * id list and the stored songs, cleaned of entries that can no longer be
 * played by catalogue id.
 */
import type { Track } from "../shared/trackTypes";
import { dbGetPlaylist, dbGetTracksByIds, dbSavePlaylists } from "../foundation/db";
import type { PlaylistRecord, TrackRecord } from "../foundation/records";
import type { PlaylistDetails } from "./catalogTypes";
import { isLibraryId } from "./resourceMapping";

const LOADING_TITLE = "加载中...";
const FALLBACK_NAME = "精选歌单";

interface StoredSongJson {
  catalogId?: unknown;
  attributes?: { playParams?: { catalogId?: unknown } };
  playParams?: { catalogId?: unknown };
}

function usableCatalogId(value: unknown): string | null {
  return typeof value === "string" && value !== "" && !isLibraryId(value) ? value : null;
}

/**
 * The catalogue id of a stored song: its own id unless that is a library id,
 * else the catalogue id kept in its `raw_json`; null when it has none.
 */
export function parseCatalogId(record: TrackRecord): string | null {
  if (!isLibraryId(record.id)) return record.id;
  if (!record.raw_json) return null;
  try {
    const raw = JSON.parse(record.raw_json) as StoredSongJson | null;
    return usableCatalogId(raw?.catalogId ?? raw?.attributes?.playParams?.catalogId ?? raw?.playParams?.catalogId);
  } catch (error) {
    console.error("[parseCatalogId JSON error]", record.id, error);
    return null;
  }
}

/** The record's id list when it is a complete cache of the playlist, else null. */
function completeTrackIds(record: PlaylistRecord): string[] | null {
  if (!record.track_ids) return null;
  const parsed: unknown = JSON.parse(record.track_ids);
  if (!Array.isArray(parsed)) return null;
  const ids = parsed.filter((id): id is string => typeof id === "string");
  if (ids.length === 0 || (record.track_count > 0 && ids.length < record.track_count)) return null;
  return ids;
}

function trackOfRecord(record: TrackRecord, catalogId: string): Track {
  return {
    id: catalogId,
    catalogId,
    title: record.title,
    artist: record.artist_name,
    artworkUrl: record.artwork_url ?? undefined,
    duration: record.duration_ms ? Math.floor(record.duration_ms / 1000) : 0,
  };
}

function placeholderTrack(id: string): Track {
  return { id, catalogId: id, title: LOADING_TITLE, artist: "-", duration: 0 };
}

/** The playlist as the local store has it, or null when it is not (completely) cached. */
export async function apiGetCachedPlaylistDetails(playlistId: string): Promise<PlaylistDetails | null> {
  try {
    const record = await dbGetPlaylist(playlistId);
    if (!record) return null;
    const ids = completeTrackIds(record);
    if (!ids) return null;

    const stored = new Map((await dbGetTracksByIds(ids)).map((track) => [track.id, track]));
    const tracks: Track[] = [];
    let changed = false;
    for (const id of ids) {
      const song = stored.get(id);
      if (!song) {
        if (isLibraryId(id)) changed = true;
        else tracks.push(placeholderTrack(id));
        continue;
      }
      const catalogId = parseCatalogId(song);
      if (catalogId !== id) changed = true;
      if (catalogId) tracks.push(trackOfRecord(song, catalogId));
    }

    if (changed && tracks.length > 0) {
      const cleaned = tracks.map((track) => track.id);
      dbSavePlaylists([{ ...record, track_ids: JSON.stringify(cleaned), track_count: cleaned.length }]).catch(
        (error: unknown) => console.error("[SQLite rewrite cleaned track_ids]", error),
      );
    }

    return {
      id: record.id,
      name: record.name || FALLBACK_NAME,
      description: record.description ?? "-",
      artworkUrl: record.artwork_url ?? undefined,
      totalTrackCount: record.track_count || tracks.length,
      lastModifiedDate: record.last_modified_date ?? undefined,
      tracks,
    };
  } catch (error) {
    console.error("[SQLite apiGetCachedPlaylistDetails 读取缓存失败]", error);
    return null;
  }
}
