import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEV, USER, setUpWebApiHarness } from "../test/fakes/webApiHarness";
import { installFakeHost } from "../test/fakes/fakeHost";
import { MusicKitService } from "./musicKitService";
import { PlaybackSessionManager } from "./playbackSession";
import { memoryStore } from "../test/fakes/fixtures";

const api = setUpWebApiHarness();

let service: MusicKitService;
beforeEach(() => {
  service = new MusicKitService(new PlaybackSessionManager(memoryStore()), { initRetryFirstMs: 600_000 });
});

function signIn() {
  service.developerToken = DEV;
  service.userToken = USER;
}

describe("catalogue operations", () => {
  it("guard every call by the tokens; without a developer token they start the engine and name why it failed", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    installFakeHost({ settings: { apiBase: `${api.services.origin}/v1`, tokenServiceBase: api.services.origin } });
    api.services.failRoute("/api/token", 503);
    expect(await service.searchCatalog("room")).toMatchObject({ songs: [], hasMoreSongs: false, nextOffset: 0 });
    expect(await service.fetchSearchSuggestions("mi")).toEqual([]);
    expect(await service.revalidatePlaylist("pl.fenwa-fake-evening", false, null)).toBeNull();
    expect(await service.fetchUserPlaylists()).toEqual([]);
    const failed = "开发者凭据未就绪: 获取 Developer Token 失败: HTTP 503";
    await expect(service.fetchAlbumDetails("1500000001")).rejects.toThrow(failed);
    await expect(service.fetchArtistSongs("1400000001")).rejects.toThrow(failed);
    await expect(service.fetchDualFlagships()).rejects.toThrow(failed);
    await expect(service.fetchFullPlaylist("pl.fenwa-fake-evening")).rejects.toThrow(failed);
    expect(new Set(api.requests())).toEqual(new Set(["GET /api/token"]));
    api.fetch.mockClear();
    service.developerToken = DEV;
    expect(await service.fetchUserPlaylists()).toEqual([]);
    await expect(service.fetchSongRating("1000000001")).rejects.toThrow("用户未登录或凭据未就绪");
    await expect(service.setSongRating("1000000001", true)).rejects.toThrow("用户未登录或凭据未就绪");
    await expect(service.setSongDislike("1000000001", true)).rejects.toThrow("用户未登录或凭据未就绪");
    expect(api.requests()).toEqual([]);
  });

  it("pass the storefront and the tokens through", async () => {
    signIn();
    service.storefrontId = "jp";
    expect((await service.fetchArtistSongs("1400000004", 25, 5)).nextOffset).toBe(30);
    expect(await service.fetchSongRating("1000000001")).toBe(true);
    expect((await service.fetchUserPlaylists()).map((p) => p.id)).toContain("p.fenwa-lib-favorites");
    expect(api.requests().slice(0, 2)).toEqual([
      "GET /v1/catalog/jp/artists/1400000004/view/top-songs?limit=5&offset=25",
      "GET /v1/me/ratings/songs/1000000001",
    ]);
  });

  it("fetch the featured pair once per storefront", async () => {
    signIn();
    const first = await service.fetchDualFlagships();
    expect(await service.fetchDualFlagships()).toBe(first);
    expect(api.requests()).toHaveLength(2);
    service.storefrontId = "gb";
    await service.fetchDualFlagships();
    expect(api.requests().slice(2).every((r) => r.startsWith("GET /v1/catalog/gb/"))).toBe(true);
  });

  it("open a playlist from the local store once it is cached there", async () => {
    signIn();
    const fetched = await service.fetchPlaylistDetails("p.fenwa-lib-rooms", true);
    const requests = api.requests().length;
    expect(requests).toBeGreaterThan(0);
    await vi.waitFor(() => expect(api.host.library.tracks.size).toBe(120));
    const cached = await service.fetchPlaylistDetails("p.fenwa-lib-rooms", true);
    expect(api.requests()).toHaveLength(requests);
    expect(cached.tracks).toEqual(fetched.tracks);
    expect(await service.revalidatePlaylist("p.fenwa-lib-rooms", true, cached.lastModifiedDate)).toBeNull();
  });
});

describe("fetchPersonalStations", () => {
  it("prefers the account's stations and caches them", async () => {
    signIn();
    const stations = await service.fetchPersonalStations();
    expect(stations.map((s) => [s.name, s.type])).toEqual([
      ["我的电台", "personal"],
      ["Discovery Station", "discovery"],
    ]);
    expect(await service.fetchPersonalStations()).toBe(stations);
    expect(api.requests()).toHaveLength(2);
  });

  it("falls back to the stored stations when the account's cannot be read", async () => {
    signIn();
    await api.host.bridge.invoke("db_save_playlists", { playlists: [{ id: "ra.9", name: "Stored", track_count: 0, updated_at: 0 }] });
    api.services.failRoute("/v1/catalog/:sf/stations", 500);
    api.services.failRoute("/v1/me/recommendations", 500);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect((await service.fetchPersonalStations()).map((s) => s.id)).toEqual(["ra.9"]);
    expect(warn).toHaveBeenCalledWith("[fetchPersonalStations remote error]", new Error("获取个人电台失败: HTTP 500"));
  });
});
