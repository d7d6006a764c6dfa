/**
 * The favourite and blocked songs wired to the engine service, the play queue
 * and the dialogs, loaded from the local store once at start-up; and the load
 * of the user's playlists, which synchronises the favourites.
 */
import { BlockedSongs } from "../data/blockedSongs";
import type { PlaylistSummary } from "../data/catalogTypes";
import { LikedSongs } from "../data/likedSongs";
import type { SongLists } from "../data/songLists";
import { playbackSession, startEngine } from "../engine/engine";
import { confirmDialog } from "../foundation/components/confirmDialog";
import { toast } from "../foundation/components/toast";

let lists: SongLists | null = null;

/** Creates both lists and starts their loads, once; later calls return the same lists. */
export function startLibrarySync(): SongLists {
  if (!lists) {
    // The engine service (started by the application before any song can be shown).
    const account = () => startEngine();
    const showError = (title: string) => void toast.error(title);
    lists = {
      liked: new LikedSongs(account, showError),
      blocked: new BlockedSongs({ account, queue: playbackSession, confirm: confirmDialog, showError }),
    };
    void lists.liked.loadFromStore();
    void lists.blocked.loadFromStore();
  }
  return lists;
}

/**
 * The user's library playlists (empty without both tokens). When the
 * favourites playlist is among them its songs are synchronised, not awaited.
 */
export async function loadUserPlaylists(): Promise<PlaylistSummary[]> {
  const playlists = await startEngine().fetchUserPlaylists();
  const favorites = playlists.find((playlist) => playlist.isFavoritePlaylist);
  if (favorites) void startLibrarySync().liked.checkAndSyncFavorites(favorites);
  return playlists;
}
