/** Reading the account's favourites playlist into the local store's favourites. */
import { dbSaveFavorites } from "../foundation/db";
import type { FavoriteRecord } from "../foundation/records";
import { catalogIdOf } from "./resourceMapping";
import { apiUrl, collectPages, segment, type ApiResource } from "./webApi";
import { nowSeconds } from "./writeThrough";

/** `sync_meta` keys of the favourites synchronisation. */
export const SyncKeys = {
  /** The id of the user's favourites library playlist. */
  favoritePlaylistId: "favorite_playlist_id",
  /** The favourites playlist's last-modified date at the last successful synchronisation. */
  lastFavSyncTime: "last_fav_sync_time",
} as const;

const PAGE_SIZE = 100;

export interface FavoriteDetails {
  title?: string;
  artist?: string;
  artworkUrl?: string;
  /** Milliseconds; none when unknown. */
  durationMs?: number;
}

export function favoriteRecordOf(catalogId: string, details: FavoriteDetails, createdAt: number): FavoriteRecord {
  return {
    id: catalogId,
    catalog_id: catalogId,
    title: details.title || "-",
    artist_name: details.artist || "-",
    artwork_url: details.artworkUrl || null,
    duration_ms: details.durationMs && details.durationMs > 0 ? details.durationMs : null,
    created_at: createdAt,
  };
}

/**
 * The catalogue ids of the favourites playlist, in playlist order without
 * duplicates; every song is saved as a favourite (awaited).
 */
export async function syncFavoritePlaylistTracks(developerToken: string, userToken: string, playlistId: string): Promise<string[]> {
  const createdAt = nowSeconds();
  const songs = await collectPages(
    apiUrl(`/me/library/playlists/${segment(playlistId)}/tracks`, { limit: PAGE_SIZE }),
    { developerToken, userToken },
    "同步喜爱歌单曲目失败: ",
    (items: ApiResource[]) => items,
  );
  const ids = new Set<string>();
  const records: FavoriteRecord[] = [];
  for (const song of songs) {
    const attributes = song.attributes;
    const catalogId = catalogIdOf(song);
    if (!catalogId) continue;
    ids.add(catalogId);
    records.push(
      favoriteRecordOf(
        catalogId,
        { title: attributes?.name, artist: attributes?.artistName, artworkUrl: attributes?.artwork?.url, durationMs: attributes?.durationInMillis },
        createdAt,
      ),
    );
  }
  if (records.length > 0) await dbSaveFavorites(records);
  return [...ids];
}
