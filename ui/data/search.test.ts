import { describe, expect, it, vi } from "vitest";
import { apiFetchSearchSuggestions, apiSearchCatalog } from "./search";
import { DEV, setUpWebApiHarness } from "../test/fakes/webApiHarness";
import { NetworkUnavailableError } from "./webApi";

const api = setUpWebApiHarness();

describe("apiSearchCatalog", () => {
  it.each([
    { limit: 0, asked: "limit=1" },
    { limit: 80, asked: "limit=50" },
    { limit: undefined, asked: "limit=25" },
  ])("clamps a limit of $limit to $asked", async ({ limit, asked }) => {
    await apiSearchCatalog(DEV, "us", "room", { limit, types: ["songs"] });
    expect(api.requests()).toEqual([`GET /v1/catalog/us/search?term=room&types=songs&${asked}`]);
  });

  it("encodes the term, sends the offset only above 0 and maps every group", async () => {
    const result = await apiSearchCatalog(DEV, "us", "  harbour lights ", { offset: 0 });
    expect(api.requests()).toEqual(["GET /v1/catalog/us/search?term=harbour%20lights&types=songs,albums,artists&limit=25"]);
    expect(result.albums).toEqual([
      expect.objectContaining({ id: "1500000001", title: "Harbour Lights", artist: "Mira Solen", releaseDate: "2021-05-14", trackCount: 4 }),
    ]);
    expect(result.songs).toEqual([]);

    const artists = await apiSearchCatalog(DEV, "us", "jun", { types: ["artists"], offset: 3 });
    expect(api.requests()[1]).toContain("&offset=3");
    expect(artists.nextOffset).toBe(28);
  });

  it("reports more songs for a next link or a full page, and writes the songs through", async () => {
    const exactlyFull = await apiSearchCatalog(DEV, "us", "mira solen", { types: ["songs"], limit: 4 });
    expect(exactlyFull.songs.map((s) => s.id)).toEqual(["1000000001", "1000000002", "1000000003", "1000000004"]);
    expect(exactlyFull.hasMoreSongs).toBe(true);
    expect(exactlyFull.songs[0]).toEqual({
      id: "1000000001",
      title: "Morning Tide",
      artist: "Mira Solen",
      artworkUrl: expect.stringContaining("{w}x{h}"),
      duration: 14,
    });

    const notFull = await apiSearchCatalog(DEV, "us", "mira solen", { types: ["songs"], limit: 5 });
    expect(notFull.hasMoreSongs).toBe(false);

    const paged = await apiSearchCatalog(DEV, "us", "room", { types: ["songs", "albums"], limit: 10 });
    expect(paged).toMatchObject({ hasMoreSongs: true, hasMoreAlbums: false, nextOffset: 10 });

    await vi.waitFor(() => expect(api.host.library.tracks.has("1000001010")).toBe(true));
    const saved = api.host.callsTo("db_save_tracks")[0].tracks as Record<string, unknown>[];
    expect(saved[0]).toMatchObject({ id: "1000000001", raw_json: null, album_name: null, duration_ms: 14000 });
  });

  it("answers a blank query and a failed answer with empty results, without throwing", async () => {
    expect(await apiSearchCatalog(DEV, "us", "   ")).toEqual({
      songs: [],
      albums: [],
      artists: [],
      hasMoreSongs: false,
      hasMoreAlbums: false,
      nextOffset: 0,
    });
    expect(api.requests()).toEqual([]);

    api.services.failRoute("/v1/catalog/:sf/search", 503);
    const failed = await apiSearchCatalog(DEV, "us", "room", { offset: 50 });
    expect(failed).toMatchObject({ songs: [], hasMoreSongs: false, nextOffset: 50 });
  });

  it("keeps the result and logs when the write-through fails", async () => {
    api.host.failCommand("db_save_tracks", "disk I/O error");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const result = await apiSearchCatalog(DEV, "us", "room", { types: ["songs"], limit: 2 });
    expect(result.songs).toHaveLength(2);
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith("[SQLite save_tracks search]", "disk I/O error"));
  });
});

describe("apiFetchSearchSuggestions", () => {
  it("asks for eight terms and shows the display terms", async () => {
    expect(await apiFetchSearchSuggestions(DEV, "us", " Mi ")).toEqual(["Mira Solen"]);
    expect(api.requests()).toEqual(["GET /v1/catalog/us/search/suggestions?term=Mi&kinds=terms&limit=8"]);
  });

  it("gives an empty list for a blank term, a failed answer or no answer", async () => {
    expect(await apiFetchSearchSuggestions(DEV, "us", " ")).toEqual([]);
    expect(api.requests()).toEqual([]);

    api.services.failRoute("/v1/catalog/:sf/search/suggestions", 500);
    expect(await apiFetchSearchSuggestions(DEV, "us", "mi")).toEqual([]);

    api.fetch.mockRejectedValueOnce(new TypeError("Failed to fetch"));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await apiFetchSearchSuggestions(DEV, "us", "mi")).toEqual([]);
    expect(error).toHaveBeenCalledWith("[MusicKit fetchSearchSuggestions]", new NetworkUnavailableError(new TypeError("Failed to fetch")));
  });
});
