/** The favourite-song state of a component: hearts, toggles and the rating check of the current song. */
import { useEffect, useSyncExternalStore } from "react";
import type { PlaylistSummary } from "./catalogTypes";
import type { LikeDetails, LikedSongs } from "./likedSongs";

export interface SongLike {
  isSongLiked: (songId: string) => boolean;
  seedLikedIds: (songIds: readonly string[]) => void;
  /** Rejects when the rating cannot be written (the sets are restored then). */
  toggleSongLike: (songId: string, details?: LikeDetails) => Promise<void>;
  /** Never rejects. */
  checkAndSyncFavorites: (playlist: PlaylistSummary) => Promise<void>;
  isCurrentTrackLiked: boolean;
  toggleCurrentTrackLike: () => Promise<void>;
}

/**
 * Re-renders on every change of `store`; whenever the current song changes,
 * asks for its rating and shows it as liked when the account loves it.
 */
export function useLikedSongs(store: LikedSongs, currentTrackId?: string | null): SongLike {
  useSyncExternalStore(store.subscribe, () => store.version);
  const currentId = (currentTrackId ?? "").trim();

  useEffect(() => {
    if (!currentId) return;
    let stillCurrent = true;
    void store.checkRating(currentId, () => stillCurrent);
    return () => {
      stillCurrent = false;
    };
  }, [store, currentId]);

  return {
    isSongLiked: (songId) => store.isLiked(songId),
    seedLikedIds: (songIds) => store.seed(songIds),
    toggleSongLike: (songId, details) => store.toggle(songId, details),
    checkAndSyncFavorites: (playlist) => store.checkAndSyncFavorites(playlist),
    isCurrentTrackLiked: store.isLiked(currentId),
    toggleCurrentTrackLike: () => store.toggleCurrent(),
  };
}
