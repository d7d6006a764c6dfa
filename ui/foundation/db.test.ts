import { describe, expect, it } from "vitest";
import * as db from "./db";
import { installFakeHost } from "../test/fakes/fakeHost";

const track = { id: "1", title: "Song", artist_name: "Artist", updated_at: 0 };
const favorite = { id: "1", catalog_id: "1", title: "Song", artist_name: "Artist", created_at: 100 };
const blocked = { catalog_id: "9", title: "Noise", artist_name: "Someone" };
const playlist = { id: "pl.1", name: "Mix", track_count: 0, updated_at: 0 };
const play = { track_id: "1", track_title: "Song", artist_name: "Artist" };

describe("store wrappers", () => {
  it.each([
    ["dbSaveTracks", () => db.dbSaveTracks([track]), "db_save_tracks", { tracks: [track] }],
    ["dbGetTracksByIds", () => db.dbGetTracksByIds(["1"]), "db_get_tracks_by_ids", { ids: ["1"] }],
    ["dbSavePlaylists", () => db.dbSavePlaylists([playlist]), "db_save_playlists", { playlists: [playlist] }],
    ["dbGetPlaylists", () => db.dbGetPlaylists(), "db_get_playlists", {}],
    ["dbGetPlaylist", () => db.dbGetPlaylist("pl.1"), "db_get_playlist", { id: "pl.1" }],
    ["dbRecordPlay", () => db.dbRecordPlay(play), "db_record_play", { record: play }],
    ["dbGetHistory", () => db.dbGetHistory(), "db_get_history", { limit: 50 }],
    ["dbSaveFavorites", () => db.dbSaveFavorites([favorite]), "db_save_favorites", { favorites: [favorite] }],
    ["dbAddFavorite", () => db.dbAddFavorite(favorite), "db_add_favorite", { favorite }],
    ["dbRemoveFavorite", () => db.dbRemoveFavorite("1"), "db_remove_favorite", { id: "1" }],
    ["dbGetFavoriteIds", () => db.dbGetFavoriteIds(), "db_get_favorite_ids", {}],
    ["dbGetSyncMeta", () => db.dbGetSyncMeta("k"), "db_get_sync_meta", { key: "k" }],
    ["dbSetSyncMeta", () => db.dbSetSyncMeta("k", "v"), "db_set_sync_meta", { key: "k", value: "v" }],
    ["dbAddToBlacklist", () => db.dbAddToBlacklist(blocked), "db_add_to_blacklist", { record: blocked }],
    ["dbRemoveFromBlacklist", () => db.dbRemoveFromBlacklist("9"), "db_remove_from_blacklist", { catalogId: "9" }],
    ["dbGetBlacklistIds", () => db.dbGetBlacklistIds(), "db_get_blacklist_ids", {}],
  ] as const)("%s sends %s with the host's argument keys", async (_, call, command, args) => {
    const host = installFakeHost();
    await call();
    expect(host.calls).toEqual([{ name: command, args }]);
  });

  it("answers nothing for writes and the host's values for reads", async () => {
    installFakeHost();
    await expect(db.dbSaveTracks([track])).resolves.toBeUndefined();
    await expect(db.dbSetSyncMeta("k", "v")).resolves.toBeUndefined();
    await expect(db.dbGetSyncMeta("k")).resolves.toBe("v");
    await expect(db.dbGetSyncMeta("unknown")).resolves.toBeNull();
    await expect(db.dbGetPlaylist("pl.none")).resolves.toBeNull();
    const [stored] = await db.dbGetTracksByIds(["1"]);
    expect(stored).toMatchObject({ id: "1", album_name: null, raw_json: null });
  });

  it("answers an empty id list without asking the host", async () => {
    const host = installFakeHost();
    await expect(db.dbGetTracksByIds([])).resolves.toEqual([]);
    expect(host.calls).toEqual([]);
  });

  it("reject with the host's error text, uncaught", async () => {
    const host = installFakeHost();
    host.failCommand("db_record_play", "database is locked");
    await expect(db.dbRecordPlay(play)).rejects.toBe("database is locked");
    host.failCommand("db_get_favorite_ids", "disk I/O error");
    await expect(db.dbGetFavoriteIds()).rejects.toBe("disk I/O error");
  });

  it("reject outside the shell without a host", async () => {
    await expect(db.dbGetHistory()).rejects.toMatch(/不在 Fenwa 桌面外壳中运行/);
  });
});
