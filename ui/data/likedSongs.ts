/**
 * The favourite songs shown as hearts: loaded from the local store at
 * start-up, completed from the account's favourites playlist when it has
 * changed, corrected from the current song's rating, and toggled at once
 * with the rating written to the account.
 */
import { dbAddFavorite, dbGetFavoriteIds, dbGetPlaylist, dbGetSyncMeta, dbRemoveFavorite, dbSavePlaylists, dbSetSyncMeta } from "../foundation/db";
import type { PlaylistSummary } from "./catalogTypes";
import { favoriteRecordOf, SyncKeys, syncFavoritePlaylistTracks } from "./favoritesSync";
import { messageOf, SharedIdSet, type LibraryAccount } from "./libraryAccount";
import { nowSeconds } from "./writeThrough";

export interface LikeDetails {
  title?: string;
  artist?: string;
  artworkUrl?: string;
  /** Whole seconds. */
  duration?: number;
}

export class LikedSongs extends SharedIdSet {
  /** Songs un-liked during this run: seeding and synchronisation never add them back. */
  readonly unliked = new Set<string>();
  loaded = false;
  syncing = false;

  constructor(
    private readonly account: () => LibraryAccount,
    private readonly showError: (title: string) => void,
  ) {
    super();
  }

  async loadFromStore(): Promise<void> {
    try {
      for (const id of await dbGetFavoriteIds()) this.ids.add(id);
      this.loaded = true;
      this.notify();
    } catch (error) {
      console.error("[useSongLike initFromSQLite error]", error);
    }
  }

  isLiked(songId: string | null | undefined): boolean {
    return this.ids.has((songId ?? "").trim());
  }

  /** Adds the ids that are neither liked nor un-liked during this run. */
  seed(songIds: readonly string[]): void {
    let added = false;
    for (const raw of songIds) {
      const id = raw.trim();
      if (!id || this.ids.has(id) || this.unliked.has(id)) continue;
      this.ids.add(id);
      added = true;
    }
    if (added) this.notify();
  }

  /** Adds the song when the account loves it and it is still current (`isCurrent`) when the answer comes. */
  async checkRating(songId: string, isCurrent: () => boolean): Promise<void> {
    try {
      const loved = await this.account().fetchSongRating(songId);
      if (loved && isCurrent() && !this.ids.has(songId)) {
        this.ids.add(songId);
        this.notify();
      }
    } catch (error) {
      console.error("[fetchSongRating error]", error);
    }
  }

  async toggle(songId: string, details: LikeDetails = {}): Promise<void> {
    const id = songId.trim();
    if (!id) return;
    const wasLiked = this.ids.has(id);
    const wasUnliked = this.unliked.has(id);
    const liked = !wasLiked;
    if (liked) {
      this.unliked.delete(id);
      this.ids.add(id);
    } else {
      this.ids.delete(id);
      this.unliked.add(id);
    }
    this.notify();

    if (liked) {
      const durationMs = details.duration ? details.duration * 1000 : undefined;
      dbAddFavorite(favoriteRecordOf(id, { ...details, durationMs }, nowSeconds())).catch((error: unknown) =>
        console.error("[dbAddFavorite error]", error),
      );
    } else {
      dbRemoveFavorite(id).catch((error: unknown) => console.error("[dbRemoveFavorite error]", error));
      removeFromCachedFavoritesPlaylist(id).catch((error: unknown) => console.error("[dbSyncFavPlaylist error]", error));
    }

    try {
      await this.account().setSongRating(id, liked);
    } catch (error) {
      this.showError(messageOf(error, "同步喜爱状态失败"));
      restore(this.ids, id, wasLiked);
      restore(this.unliked, id, wasUnliked);
      this.notify();
      throw error;
    }
  }

  /** Toggles the engine's current song, with its details; nothing when there is none. */
  async toggleCurrent(): Promise<void> {
    const track = this.account().getSnapshot().currentTrack;
    if (!track) return;
    await this.toggle(track.id, { title: track.title, artist: track.artist, artworkUrl: track.artworkUrl, duration: track.duration });
  }

  /** Completes the liked songs from the account's favourites playlist when it has changed. Never rejects. */
  async checkAndSyncFavorites(playlist: PlaylistSummary): Promise<void> {
    const { developerToken, userToken } = this.account();
    if (!playlist.isFavoritePlaylist || this.syncing || !developerToken || !userToken) return;
    // Marked before the first await, so that a second call meanwhile is dropped.
    this.syncing = true;
    try {
      const lastSynced = await dbGetSyncMeta(SyncKeys.lastFavSyncTime);
      if (lastSynced && playlist.lastModifiedDate && lastSynced === playlist.lastModifiedDate) return;
      const ids = await syncFavoritePlaylistTracks(developerToken, userToken, playlist.id);
      for (const id of ids) if (!this.unliked.has(id)) this.ids.add(id);
      this.notify();
      if (playlist.lastModifiedDate) await dbSetSyncMeta(SyncKeys.lastFavSyncTime, playlist.lastModifiedDate);
      await dbSetSyncMeta(SyncKeys.favoritePlaylistId, playlist.id);
    } catch (error) {
      console.error("[checkAndSyncFavorites error]", error);
    } finally {
      this.syncing = false;
    }
  }
}

function restore(set: Set<string>, id: string, present: boolean): void {
  if (present) set.add(id);
  else set.delete(id);
}

/** Takes an un-liked song out of the cached copy of the favourites playlist. */
async function removeFromCachedFavoritesPlaylist(songId: string): Promise<void> {
  const playlistId = await dbGetSyncMeta(SyncKeys.favoritePlaylistId);
  if (!playlistId) return;
  const record = await dbGetPlaylist(playlistId);
  if (!record?.track_ids) return;
  const ids = JSON.parse(record.track_ids) as string[];
  const remaining = ids.filter((id) => id !== songId);
  if (remaining.length === ids.length) return;
  await dbSavePlaylists([
    { ...record, track_ids: JSON.stringify(remaining), track_count: remaining.length, updated_at: nowSeconds() },
  ]);
}
