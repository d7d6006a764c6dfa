import { describe, expect, it, vi } from "vitest";
import { apiFetchArtistAlbums, apiFetchArtistSongs } from "./artists";
import { DEV, setUpWebApiHarness } from "../test/fakes/webApiHarness";

const api = setUpWebApiHarness();

describe("apiFetchArtistSongs", () => {
  it("pages through an artist's songs and writes them through", async () => {
    const first = await apiFetchArtistSongs(DEV, "us", "1400000004");
    expect(first).toMatchObject({ hasMore: true, nextOffset: 25 });
    expect(first.tracks[0]).toMatchObject({ id: "1000001001", catalogId: "1000001001" });

    const last = await apiFetchArtistSongs(DEV, "us", "1400000004", 80, 100);
    expect(last).toMatchObject({ hasMore: false, nextOffset: 120 });
    expect(last.tracks).toHaveLength(20);
    expect(api.requests()).toEqual([
      "GET /v1/catalog/us/artists/1400000004/view/top-songs?limit=25",
      "GET /v1/catalog/us/artists/1400000004/view/top-songs?limit=50&offset=100",
    ]);
    await vi.waitFor(() => expect(api.host.library.tracks.get("1000001120")?.raw_json).toBeNull());
  });

  it("takes the next offset from the next link whatever the number of songs received", async () => {
    api.fetch.mockResolvedValueOnce(
      Response.json({
        data: [{ id: "1", attributes: { name: "One" } }, { id: "2", attributes: { name: "Two" } }],
        next: "/v1/catalog/us/artists/9/view/top-songs?limit=25&offset=40",
      }),
    );
    expect(await apiFetchArtistSongs(DEV, "us", "9")).toMatchObject({ hasMore: true, nextOffset: 40 });
  });

  it.each([
    [" ", "歌手 ID 不能为空"],
    ["1499999999", "获取歌手歌曲失败: HTTP 404"],
  ])("fails for the id %j", async (id, message) => {
    await expect(apiFetchArtistSongs(DEV, "us", id)).rejects.toThrow(message);
  });
});

describe("apiFetchArtistAlbums", () => {
  it("lists the artist's albums through the albums relationship", async () => {
    expect(await apiFetchArtistAlbums(DEV, "us", "1400000001")).toEqual([
      expect.objectContaining({ id: "1500000001", title: "Harbour Lights", artist: "Mira Solen", trackCount: 4 }),
    ]);
    expect(api.requests()).toEqual(["GET /v1/catalog/us/artists/1400000001/albums?limit=25"]);
  });

  it("follows the next links", async () => {
    const album = (n: number) => ({ id: String(n), attributes: { name: `Album ${n}`, artistName: "A" } });
    api.fetch
      .mockResolvedValueOnce(Response.json({ data: [album(1)], next: "/v1/catalog/us/artists/9/albums?offset=1" }))
      .mockResolvedValueOnce(Response.json({ data: [album(2)] }));
    expect((await apiFetchArtistAlbums(DEV, "us", "9")).map((a) => a.title)).toEqual(["Album 1", "Album 2"]);
  });

  it("fails for an unknown artist", async () => {
    await expect(apiFetchArtistAlbums(DEV, "us", "1499999999")).rejects.toThrow("获取歌手专辑失败: HTTP 404");
  });
});
