/**
 * The one shared state of favourite and blocked songs, as the views reach it:
 * the composition root creates the two lists (app/librarySync.ts) and hands
 * them down through `SongListsProvider`; the hooks read them from there.
 */
import { createContext, useContext } from "react";
import type { BlockedSongs } from "./blockedSongs";
import type { LikedSongs } from "./likedSongs";
import { useBlockedSongs, type SongBlacklist } from "./useBlockedSongs";
import { useLikedSongs, type SongLike } from "./useLikedSongs";

export interface SongLists {
  liked: LikedSongs;
  blocked: BlockedSongs;
}

const SongListsContext = createContext<SongLists | null>(null);

export const SongListsProvider = SongListsContext.Provider;

function useSongLists(): SongLists {
  const lists = useContext(SongListsContext);
  if (!lists) throw new Error("the favourite and blocked songs are not provided (SongListsProvider)");
  return lists;
}

export function useSongLike(currentTrackId?: string | null): SongLike {
  return useLikedSongs(useSongLists().liked, currentTrackId);
}

export function useSongBlacklist(currentTrackId?: string | null, currentCatalogId?: string | null): SongBlacklist {
  return useBlockedSongs(useSongLists().blocked, currentTrackId, currentCatalogId);
}
