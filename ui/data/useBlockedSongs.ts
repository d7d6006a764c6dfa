/** The blocked-song state of a component: which songs are blocked, and the toggles. */
import { useSyncExternalStore } from "react";
import type { BlockDetails, BlockedSongs } from "./blockedSongs";

export interface SongBlacklist {
  isSongBlacklisted: (songId?: string | null, catalogId?: string | null) => boolean;
  /** Rejects when the song has no catalogue id or a write fails (everything is restored then). */
  toggleSongBlacklist: (songId: string, details?: BlockDetails) => Promise<void>;
  isCurrentTrackBlacklisted: boolean;
  toggleCurrentTrackBlacklist: () => Promise<void>;
}

/** Re-renders on every change of `store`. */
export function useBlockedSongs(store: BlockedSongs, currentTrackId?: string | null, currentCatalogId?: string | null): SongBlacklist {
  useSyncExternalStore(store.subscribe, () => store.version);
  return {
    isSongBlacklisted: (songId, catalogId) => store.isBlocked(songId, catalogId),
    toggleSongBlacklist: (songId, details) => store.toggle(songId, details),
    isCurrentTrackBlacklisted: store.isBlocked(currentTrackId, currentCatalogId),
    toggleCurrentTrackBlacklist: () => store.toggleCurrent(),
  };
}
