import { describe, expect, it, vi } from "vitest";
import { apiGetCachedPlaylistDetails } from "./playlistCache";
import {
  apiFetchAllPlaylistTracks,
  apiFetchAndCacheFullPlaylist,
  apiFetchDualFlagships,
  apiFetchPlaylistDetails,
  apiRevalidatePlaylist,
} from "./playlists";
import { DEV, USER, setUpWebApiHarness } from "../test/fakes/webApiHarness";
import { apiFetchUserPlaylists } from "./userPlaylists";
import { setApiProblemReporter, setDeveloperTokenRefresher } from "./webApi";

const api = setUpWebApiHarness();

const ROOMS = Array.from({ length: 120 }, (_, i) => String(1000001001 + i));
const ROAD_TRIP_CATALOG_IDS = ["1000000004", "1000000008", "1000000012", "1000000002"];

describe("apiFetchPlaylistDetails", () => {
  it("reads a catalogue playlist with its first songs, total and date, and writes the songs through", async () => {
    const details = await apiFetchPlaylistDetails(DEV, "us", "pl.fenwa-fake-rooms", false, null, 3);
    expect(api.requests()).toEqual(["GET /v1/catalog/us/playlists/pl.fenwa-fake-rooms?limit[tracks]=3"]);
    expect(details).toMatchObject({
      id: "pl.fenwa-fake-rooms",
      name: "Hundred Rooms Complete",
      description: "-",
      curatorName: "Ada Vale",
      totalTrackCount: 120,
      lastModifiedDate: undefined,
    });
    expect(details.tracks.map((t) => t.id)).toEqual(ROOMS.slice(0, 3));
    expect(details.tracks[0]).toMatchObject({ catalogId: "1000001001", title: "Room 1", artist: "Ada Vale", duration: 11 });
    await vi.waitFor(() =>
      expect(api.host.library.tracks.get("1000001001")).toMatchObject({ raw_json: '{"catalogId":"1000001001"}' }),
    );
  });

  it("drops library songs without a catalogue id and sends the user token for a library playlist", async () => {
    const details = await apiFetchPlaylistDetails(DEV, "us", "p.fenwa-lib-road", true, USER);
    expect(api.requests()).toEqual(["GET /v1/me/library/playlists/p.fenwa-lib-road?include=tracks&limit[tracks]=50"]);
    expect(api.fetch.mock.calls[0][1]?.headers).toMatchObject({ "Music-User-Token": USER, Authorization: `Bearer ${DEV}` });
    expect(details.tracks.map((t) => t.id)).toEqual(ROAD_TRIP_CATALOG_IDS);
    expect(details).toMatchObject({ totalTrackCount: 6, curatorName: "Apple Music", lastModifiedDate: "2026-12-11T12:00:00Z" });
  });

  it("fails with the status of a failed answer", async () => {
    await expect(apiFetchPlaylistDetails(DEV, "us", "pl.nope")).rejects.toThrow("获取播放列表详情失败: HTTP 404");
  });

  it("fails with the playlist id when the answer has no playlist", async () => {
    api.fetch.mockResolvedValueOnce(Response.json({ data: [] }));
    await expect(apiFetchPlaylistDetails(DEV, "us", "pl.empty")).rejects.toThrow("播放列表不存在: pl.empty");
  });
});

describe("apiFetchAllPlaylistTracks", () => {
  it.each(["v1", "relative", "absolute"])("follows %s next links through every page", async (form) => {
    api.services.state.nextLinkForm = form;
    const tracks = await apiFetchAllPlaylistTracks(DEV, "us", "pl.fenwa-fake-rooms", false);
    expect(tracks.map((t) => t.id)).toEqual(ROOMS);
    expect(api.requests()).toEqual([
      "GET /v1/catalog/us/playlists/pl.fenwa-fake-rooms/tracks?limit=100",
      "GET /v1/catalog/us/playlists/pl.fenwa-fake-rooms/tracks?offset=100&limit=100",
    ]);
  });

  it("retries a throttled page after its Retry-After, so the list still comes whole", async () => {
    api.services.failRoute("/v1/catalog/:sf/playlists/:id/tracks", 429, { times: 1, retryAfter: 1 });
    const started = Date.now();
    const tracks = await apiFetchAllPlaylistTracks(DEV, "us", "pl.fenwa-fake-rooms", false);
    expect(Date.now() - started).toBeGreaterThanOrEqual(900);
    expect(tracks.map((t) => t.id)).toEqual(ROOMS);
  });

  it("gives up on a page still throttled after three retries", async () => {
    api.services.failRoute("/v1/catalog/:sf/playlists/:id/tracks", 429, { retryAfter: 0 });
    await expect(apiFetchAllPlaylistTracks(DEV, "us", "pl.fenwa-fake-rooms", false)).rejects.toThrow(
      "获取全量歌单曲目失败: HTTP 429",
    );
    expect(api.requests()).toHaveLength(4);
  });

  it("fails as a whole, writing nothing, when a later page fails", async () => {
    api.services.failRoute("/v1/me/library/playlists/:id/tracks", 502);
    await expect(apiFetchAllPlaylistTracks(DEV, "us", "p.fenwa-lib-rooms", true, USER)).rejects.toThrow(
      "获取全量歌单曲目失败: HTTP 502",
    );
    expect(api.host.callsTo("db_save_tracks")).toEqual([]);
  });
});

describe("a 401 to a request for the user", () => {
  it("with a developer token the catalogue still takes is the account's refusal: no new developer token", async () => {
    const refresh = vi.fn(async () => DEV);
    const problems = vi.fn();
    setDeveloperTokenRefresher(refresh);
    setApiProblemReporter(problems);
    api.services.failRoute("/v1/me/library/playlists", 401);
    await expect(apiFetchUserPlaylists(DEV, USER)).rejects.toThrow("获取用户播放列表失败: HTTP 401");
    setDeveloperTokenRefresher(null);
    setApiProblemReporter(null);
    expect(refresh).not.toHaveBeenCalled();
    expect(problems.mock.calls).toEqual([["subscriptionNeeded"]]);
  });
});

describe("the cached playlist", () => {
  it("is stored by a full fetch of the 120-song library playlist and then opened without a request", async () => {
    const full = await apiFetchAndCacheFullPlaylist(DEV, "us", "p.fenwa-lib-rooms", true, USER);
    expect(full.tracks).toHaveLength(120);
    expect(full).toMatchObject({ name: "Hundred Rooms (Library)", totalTrackCount: 120 });
    expect(api.host.library.playlists.get("p.fenwa-lib-rooms")).toMatchObject({
      track_ids: JSON.stringify(ROOMS),
      track_count: 120,
      description: "All 120 rooms, copied into the library.",
      last_modified_date: "2026-12-10T09:00:00Z",
    });
    await vi.waitFor(() => expect(api.host.library.tracks.size).toBe(120));

    const requestsBefore = api.requests().length;
    const cached = await apiGetCachedPlaylistDetails("p.fenwa-lib-rooms");
    expect(api.requests()).toHaveLength(requestsBefore);
    expect(cached?.tracks).toEqual(full.tracks);
    expect(cached).toMatchObject({ totalTrackCount: 120, lastModifiedDate: "2026-12-10T09:00:00Z" });
  });

  it("leaves the songs without a catalogue id out of the cached id list", async () => {
    await apiFetchAndCacheFullPlaylist(DEV, "us", "p.fenwa-lib-road", true, USER);
    expect(api.host.library.playlists.get("p.fenwa-lib-road")).toMatchObject({
      track_ids: JSON.stringify(ROAD_TRIP_CATALOG_IDS),
      track_count: 4,
    });
  });

  it("is still returned when the store cannot keep it", async () => {
    api.host.failCommand("db_save_playlists", "database is locked");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const full = await apiFetchAndCacheFullPlaylist(DEV, "us", "pl.fenwa-fake-evening", false);
    expect(full.tracks).toHaveLength(5);
    expect(error).toHaveBeenCalledWith("[SQLite apiFetchAndCacheFullPlaylist 写入缓存失败]", "database is locked");
  });
});

describe("apiRevalidatePlaylist", () => {
  it("answers null, after one one-song request, when the date is unchanged", async () => {
    expect(await apiRevalidatePlaylist(DEV, "us", "pl.fenwa-fake-evening", false, "2026-12-01T18:00:00Z")).toBeNull();
    expect(api.requests()).toEqual(["GET /v1/catalog/us/playlists/pl.fenwa-fake-evening?limit[tracks]=1"]);
  });

  it.each([
    ["a changed date", "pl.fenwa-fake-evening", "2026-11-01T00:00:00Z", 5],
    ["no date in the answer", "pl.fenwa-fake-rooms", undefined, 120],
  ])("refetches in full for %s", async (_case, id, known, count) => {
    const fresh = await apiRevalidatePlaylist(DEV, "us", id, false, known);
    expect(fresh?.tracks).toHaveLength(count);
    expect(api.host.library.playlists.get(id)?.track_count).toBe(count);
  });
});

describe("apiFetchUserPlaylists", () => {
  it("lists the library playlists and recognises the favourites playlist", async () => {
    api.services.state.nextLinkForm = "relative";
    const playlists = await apiFetchUserPlaylists(DEV, USER);
    expect(api.requests()).toEqual(["GET /v1/me/library/playlists?limit=100"]);
    expect(playlists.map((p) => [p.id, p.isFavoritePlaylist])).toEqual([
      ["p.fenwa-lib-rooms", false],
      ["p.fenwa-lib-road", false],
      ["p.fenwa-lib-favorites", true],
    ]);
    expect(playlists[1]).toMatchObject({ description: "-", canEdit: true, hasCatalog: false, globalId: undefined });
    expect(playlists[2]).toMatchObject({ globalId: "pl.u-fenwa-favorites", lastModifiedDate: "2026-12-12T08:00:00Z" });
    expect(api.host.calls).toEqual([]);
  });

  it("fails with the status of a failed page", async () => {
    api.services.failRoute("/v1/me/library/playlists", 401);
    await expect(apiFetchUserPlaylists(DEV, USER)).rejects.toThrow("获取用户播放列表失败: HTTP 401");
  });
});

describe("apiFetchDualFlagships", () => {
  it("fetches both featured playlists with 50 songs", async () => {
    const { todayHits, todayBest } = await apiFetchDualFlagships(DEV, "us");
    expect(todayHits).toMatchObject({ name: "今日热门", curatorName: "Apple Music", description: "The songs everyone is playing today." });
    expect(todayBest.tracks).toHaveLength(4);
    expect(api.requests().every((r) => r.endsWith("?limit[tracks]=50"))).toBe(true);
  });

  it("fails when either is missing", async () => {
    api.services.failRoute("/v1/catalog/:sf/playlists/pl.2b0e6e332fdf4b7a91164da3162127b5", 404);
    await expect(apiFetchDualFlagships(DEV, "us")).rejects.toThrow("获取 Apple Music 官方双子星歌单失败");
  });
});
