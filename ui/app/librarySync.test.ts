import { describe, expect, it, vi } from "vitest";
import { installFakeHost } from "../test/fakes/fakeHost";
import type { PlaylistSummary } from "../data/catalogTypes";
import { loadUserPlaylists, startLibrarySync } from "./librarySync";

const engine = vi.hoisted(() => ({
  service: { fetchUserPlaylists: vi.fn(), developerToken: "dev", userToken: "user", currentTrack: null },
  queue: { setBlacklistedIds: vi.fn(), unblacklistTrack: vi.fn(), removeTrackFromActiveSession: vi.fn() },
}));
vi.mock("../engine/engine", () => ({ startEngine: () => engine.service, playbackSession: engine.queue }));

// The shared state loads from the local store when it starts.
const host = installFakeHost();
await host.bridge.invoke("db_add_favorite", { favorite: { id: "123", title: "T", artist_name: "A", created_at: 1 } });
const likedSongs = startLibrarySync().liked;

describe("the shared liked songs", () => {
  it("start from the local store, once", async () => {
    expect(startLibrarySync().liked).toBe(likedSongs);
    await vi.waitFor(() => expect(likedSongs.loaded).toBe(true));
    expect(likedSongs.isLiked("123")).toBe(true);
  });
});

function summary(id: string, isFavoritePlaylist: boolean): PlaylistSummary {
  return { id, name: id, description: "-", canEdit: !isFavoritePlaylist, hasCatalog: isFavoritePlaylist, isFavoritePlaylist };
}

describe("loadUserPlaylists", () => {
  it("gives the user's playlists and starts the favourites synchronisation with the favourites playlist", async () => {
    const sync = vi.spyOn(likedSongs, "checkAndSyncFavorites").mockResolvedValue();
    const playlists = [summary("p.1", false), summary("p.fav", true)];
    engine.service.fetchUserPlaylists.mockResolvedValueOnce(playlists);
    expect(await loadUserPlaylists()).toBe(playlists);
    expect(sync).toHaveBeenCalledWith(playlists[1]);

    engine.service.fetchUserPlaylists.mockResolvedValueOnce([summary("p.1", false)]);
    await loadUserPlaylists();
    expect(sync).toHaveBeenCalledTimes(1);
  });
});
