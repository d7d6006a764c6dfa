import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PlaylistSummary } from "./catalogTypes";
import { LikedSongs } from "./likedSongs";
import { fakeAccount } from "../test/fakes/fakeAccount";
import { setUpWebApiHarness } from "../test/fakes/webApiHarness";

const api = setUpWebApiHarness();

const FAVORITES: PlaylistSummary = {
  id: "p.fenwa-lib-favorites",
  name: "Favourite Songs",
  description: "-",
  canEdit: false,
  hasCatalog: true,
  globalId: "pl.u-fenwa-favorites",
  lastModifiedDate: "2026-12-12T08:00:00Z",
  isFavoritePlaylist: true,
};

let account: ReturnType<typeof fakeAccount>;
let liked: LikedSongs;
let showError: ReturnType<typeof vi.fn<(title: string) => void>>;
let changes: number;

beforeEach(() => {
  account = fakeAccount();
  showError = vi.fn<(title: string) => void>();
  liked = new LikedSongs(() => account, showError);
  changes = 0;
  liked.subscribe(() => (changes += 1));
});

const sorted = (ids: Iterable<string>) => [...ids].sort();

describe("start-up and seeding", () => {
  it("loads the local favourites, and logs a failed load", async () => {
    await api.host.bridge.invoke("db_add_favorite", {
      favorite: { id: "i.abc", catalog_id: "123", title: "T", artist_name: "A", created_at: 1 },
    });
    await liked.loadFromStore();
    expect(sorted(liked.ids)).toEqual(["123", "i.abc"]);
    expect([liked.loaded, changes]).toEqual([true, 1]);

    const other = new LikedSongs(() => account, showError);
    api.host.failCommand("db_get_favorite_ids", "no such table: favorites");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await other.loadFromStore();
    expect([other.loaded, other.ids.size]).toEqual([false, 0]);
    expect(error).toHaveBeenCalledWith("[useSongLike initFromSQLite error]", "no such table: favorites");
  });

  it("seeds new non-blank ids once, but never the songs un-liked during this run", async () => {
    await liked.toggle("1000000002", { title: "Salt and Glass" });
    await liked.toggle("1000000002");
    changes = 0;
    liked.seed(["1000000002", " ", "1000000003", "1000000003"]);
    expect(sorted(liked.ids)).toEqual(["1000000003"]);
    expect(changes).toBe(1);
    liked.seed(["1000000003"]);
    expect(changes).toBe(1);
  });
});

describe("toggle", () => {
  it("likes with the song's details and the love rating, and un-likes from the cached favourites playlist", async () => {
    await liked.toggle(" 1000000002 ", { title: "Salt and Glass", artist: "Mira Solen", artworkUrl: "art/{w}x{h}", duration: 16 });
    expect(liked.isLiked("1000000002")).toBe(true);
    await vi.waitFor(() =>
      expect(api.host.library.favorites.get("1000000002")).toMatchObject({
        catalog_id: "1000000002",
        title: "Salt and Glass",
        artist_name: "Mira Solen",
        artwork_url: "art/{w}x{h}",
        duration_ms: 16000,
      }),
    );
    expect(api.services.state.ratings).toEqual(new Map([["1000000001", 1], ["1000000005", 1], ["1000000009", 1], ["1000000002", 1]]));

    await api.host.bridge.invoke("db_set_sync_meta", { key: "favorite_playlist_id", value: "p.fav" });
    await api.host.bridge.invoke("db_save_playlists", {
      playlists: [{ id: "p.fav", name: "Fav", track_ids: '["1000000001","1000000002"]', track_count: 2, updated_at: 0 }],
    });
    await liked.toggle("1000000002");
    expect([liked.isLiked("1000000002"), liked.unliked.has("1000000002")]).toEqual([false, true]);
    expect((api.services.state.ratings as Map<string, number>).has("1000000002")).toBe(false);
    await vi.waitFor(() => expect(api.host.library.playlists.get("p.fav")).toMatchObject({ track_ids: '["1000000001"]', track_count: 1 }));
    expect(api.host.library.favorites.has("1000000002")).toBe(false);
  });

  it("restores both sets and rejects when the rating cannot be written, keeping the local store's change", async () => {
    api.services.failRoute("/v1/me/ratings/songs/:id", 500);
    await expect(liked.toggle("1000000003", { title: "Lantern Street" })).rejects.toThrow("添加喜爱歌曲失败: HTTP 500");
    expect(showError).toHaveBeenCalledWith("添加喜爱歌曲失败: HTTP 500");
    expect([liked.ids.size, liked.unliked.size]).toEqual([0, 0]);
    expect(api.host.library.favorites.has("1000000003")).toBe(true);

    account.setSongRating.mockRejectedValueOnce(new Error(""));
    liked.ids.add("1000000004");
    await expect(liked.toggle("1000000004")).rejects.toThrow();
    expect(showError).toHaveBeenLastCalledWith("同步喜爱状态失败");
    expect([liked.isLiked("1000000004"), liked.unliked.has("1000000004")]).toEqual([true, false]);
  });

  it("does nothing for a blank id", async () => {
    await liked.toggle("  ");
    expect([changes, api.requests()]).toEqual([0, []]);
  });
});

describe("checkRating", () => {
  it("adds a loved current song, ignores answers for a song no longer current, and logs failures", async () => {
    await liked.checkRating("1000000001", () => false);
    expect(liked.ids.size).toBe(0);
    await liked.checkRating("1000000001", () => true);
    expect(liked.isLiked("1000000001")).toBe(true);
    await liked.checkRating("1000000002", () => true);
    expect(liked.isLiked("1000000002")).toBe(false);

    account.fetchSongRating.mockRejectedValueOnce(new Error("用户未登录或凭据未就绪"));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await liked.checkRating("1000000005", () => true);
    expect(error).toHaveBeenCalledWith("[fetchSongRating error]", expect.any(Error));
  });
});

describe("checkAndSyncFavorites", () => {
  it("adds the playlist's songs, stores the keys, and skips while the date is unchanged", async () => {
    liked.unliked.add("1000000005");
    await liked.checkAndSyncFavorites(FAVORITES);
    expect(sorted(liked.ids)).toEqual(["1000000001", "1000000009"]);
    expect(api.host.library.syncMeta).toEqual(
      new Map([
        ["last_fav_sync_time", "2026-12-12T08:00:00Z"],
        ["favorite_playlist_id", "p.fenwa-lib-favorites"],
      ]),
    );
    expect(sorted(api.host.library.favorites.keys())).toEqual(["1000000001", "1000000005", "1000000009"]);
    const requests = api.requests().length;

    await liked.checkAndSyncFavorites(FAVORITES);
    expect(api.requests()).toHaveLength(requests);
  });

  it("runs at every call when the playlist has no date, without storing one", async () => {
    const undated = { ...FAVORITES, lastModifiedDate: undefined };
    await liked.checkAndSyncFavorites(undated);
    await liked.checkAndSyncFavorites(undated);
    expect(api.requests().filter((r) => r.includes("/p.fenwa-lib-favorites/tracks"))).toHaveLength(2);
    expect(api.host.library.syncMeta.has("last_fav_sync_time")).toBe(false);
  });

  it("runs once at a time and only for the favourites playlist of a signed-in user", async () => {
    await Promise.all([liked.checkAndSyncFavorites(FAVORITES), liked.checkAndSyncFavorites(FAVORITES)]);
    await liked.checkAndSyncFavorites({ ...FAVORITES, isFavoritePlaylist: false, lastModifiedDate: "new" });
    account.userToken = null;
    await liked.checkAndSyncFavorites({ ...FAVORITES, lastModifiedDate: "new" });
    expect(api.requests()).toHaveLength(1);
  });

  it("logs a failure and leaves the keys unwritten so that the next call tries again", async () => {
    api.services.failRoute("/v1/me/library/playlists/:id/tracks", 503);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await liked.checkAndSyncFavorites(FAVORITES);
    expect(error).toHaveBeenCalledWith("[checkAndSyncFavorites error]", new Error("同步喜爱歌单曲目失败: HTTP 503"));
    expect([api.host.library.syncMeta.size, liked.syncing]).toEqual([0, false]);

    api.services.reset();
    await liked.checkAndSyncFavorites(FAVORITES);
    expect(liked.ids.size).toBe(3);
  });
});
