/**
 * The local store's commands, one wrapper each. None catches: a failed command
 * rejects with the host's error text, and every caller logs it under its own tag.
 */
import { invoke } from "./bridge";
import type {
  BlacklistInput,
  FavoriteRecord,
  PlayHistoryInput,
  PlayHistoryRecord,
  PlaylistRecord,
  TrackRecord,
} from "./records";

export async function dbSaveTracks(tracks: TrackRecord[]): Promise<void> {
  await invoke("db_save_tracks", { tracks });
}

/** The stored songs among the ids, in the order of the ids; an empty list asks the host nothing. */
export async function dbGetTracksByIds(ids: string[]): Promise<TrackRecord[]> {
  if (ids.length === 0) return [];
  return invoke<TrackRecord[]>("db_get_tracks_by_ids", { ids });
}

export async function dbSavePlaylists(playlists: PlaylistRecord[]): Promise<void> {
  await invoke("db_save_playlists", { playlists });
}

export function dbGetPlaylists(): Promise<PlaylistRecord[]> {
  return invoke<PlaylistRecord[]>("db_get_playlists");
}

export function dbGetPlaylist(id: string): Promise<PlaylistRecord | null> {
  return invoke<PlaylistRecord | null>("db_get_playlist", { id });
}

export async function dbRecordPlay(record: PlayHistoryInput): Promise<void> {
  await invoke("db_record_play", { record });
}

export function dbGetHistory(limit = 50): Promise<PlayHistoryRecord[]> {
  return invoke<PlayHistoryRecord[]>("db_get_history", { limit });
}

export async function dbSaveFavorites(favorites: FavoriteRecord[]): Promise<void> {
  await invoke("db_save_favorites", { favorites });
}

export async function dbAddFavorite(favorite: FavoriteRecord): Promise<void> {
  await invoke("db_add_favorite", { favorite });
}

export async function dbRemoveFavorite(id: string): Promise<void> {
  await invoke("db_remove_favorite", { id });
}

export function dbGetFavoriteIds(): Promise<string[]> {
  return invoke<string[]>("db_get_favorite_ids");
}

export function dbGetSyncMeta(key: string): Promise<string | null> {
  return invoke<string | null>("db_get_sync_meta", { key });
}

export async function dbSetSyncMeta(key: string, value: string): Promise<void> {
  await invoke("db_set_sync_meta", { key, value });
}

export async function dbAddToBlacklist(record: BlacklistInput): Promise<void> {
  await invoke("db_add_to_blacklist", { record });
}

export async function dbRemoveFromBlacklist(catalogId: string): Promise<void> {
  await invoke("db_remove_from_blacklist", { catalogId });
}

export function dbGetBlacklistIds(): Promise<string[]> {
  return invoke<string[]>("db_get_blacklist_ids");
}
