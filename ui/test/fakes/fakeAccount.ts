/** A signed-in account for the library synchronisation tests, rating through the fake web API. */
import { vi } from "vitest";
import type { Track } from "../../shared/trackTypes";
import type { BlockedQueueSongs, LibraryAccount } from "../../data/libraryAccount";
import { BlockedSongs } from "../../data/blockedSongs";
import { LikedSongs } from "../../data/likedSongs";
import { apiFetchSongRating, apiSetSongDislike, apiSetSongRating } from "../../data/ratings";
import type { SongLists } from "../../data/songLists";
import { DEV, USER } from "./webApiHarness";

export function fakeAccount() {
  const account = {
    developerToken: DEV as string | null,
    userToken: USER as string | null,
    currentTrack: null as Track | null,
    fetchSongRating: vi.fn((id: string) => apiFetchSongRating(DEV, USER, id)),
    setSongRating: vi.fn((id: string, liked: boolean) => apiSetSongRating(DEV, USER, id, liked)),
    setSongDislike: vi.fn((id: string, on: boolean) => apiSetSongDislike(DEV, USER, id, on)),
    handleTrackBlacklisted: vi.fn(async () => {}),
    getSnapshot() {
      return { currentTrack: account.currentTrack };
    },
  };
  return account satisfies LibraryAccount;
}

/** The playback session's blocked set, as the queues see it. */
export function fakeQueue(): BlockedQueueSongs & { blocked: Set<string> } {
  const blocked = new Set<string>();
  return {
    blocked,
    setBlacklistedIds: vi.fn((ids: readonly string[]) => {
      blocked.clear();
      ids.forEach((id) => blocked.add(id));
    }),
    unblacklistTrack: vi.fn((id: string) => void blocked.delete(id)),
    removeTrackFromActiveSession: vi.fn((id: string) => void blocked.add(id)),
  };
}

/** Favourite and blocked songs over a fresh fake account, for a view under a `SongListsProvider`; blocking asks `confirm`. */
export function fakeSongLists(confirm: () => Promise<boolean> = async () => true): SongLists {
  const account = () => fakeAccount();
  return {
    liked: new LikedSongs(account, () => {}),
    blocked: new BlockedSongs({ account, queue: fakeQueue(), confirm, showError: () => {} }),
  };
}
