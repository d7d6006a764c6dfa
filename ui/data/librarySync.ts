/**
 * The UI's one shared state of favourite and blocked songs, loaded from the
 * local store when the script loads, with the hooks the views use and the
 * load of the user's playlists.
 */
import { playbackSession, startEngine } from "../engine/engine";
import { confirmDialog } from "../foundation/components/confirmDialog";
import { toast } from "../foundation/components/toast";
import { BlockedSongs } from "./blockedSongs";
import type { PlaylistSummary } from "./catalogTypes";
import { LikedSongs } from "./likedSongs";
import { useBlockedSongs, type SongBlacklist } from "./useBlockedSongs";
import { useLikedSongs, type SongLike } from "./useLikedSongs";

/** The engine service (started by the application before any song can be shown). */
const account = () => startEngine();
const showError = (title: string) => void toast.error(title);

export const likedSongs = new LikedSongs(account, showError);
export const blockedSongs = new BlockedSongs({ account, queue: playbackSession, confirm: confirmDialog, showError });

void likedSongs.loadFromStore();
void blockedSongs.loadFromStore();

export function useSongLike(currentTrackId?: string | null): SongLike {
  return useLikedSongs(likedSongs, currentTrackId);
}

export function useSongBlacklist(currentTrackId?: string | null, currentCatalogId?: string | null): SongBlacklist {
  return useBlockedSongs(blockedSongs, currentTrackId, currentCatalogId);
}

/**
 * The user's library playlists (empty without both tokens). When the
 * favourites playlist is among them its songs are synchronised, not awaited.
 */
export async function loadUserPlaylists(): Promise<PlaylistSummary[]> {
  const playlists = await startEngine().fetchUserPlaylists();
  const favorites = playlists.find((playlist) => playlist.isFavoritePlaylist);
  if (favorites) void likedSongs.checkAndSyncFavorites(favorites);
  return playlists;
}
