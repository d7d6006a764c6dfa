import { describe, expect, it } from "vitest";
import { apiFetchAlbumDetails, apiFetchSongAlbumId } from "./albums";
import { DEV, setUpWebApiHarness } from "../test/fakes/webApiHarness";

const api = setUpWebApiHarness();

describe("apiFetchAlbumDetails", () => {
  it("reads the album with its songs and keeps them out of the local store", async () => {
    const album = await apiFetchAlbumDetails(DEV, "us", " 1500000001 ");
    expect(api.requests()).toEqual(["GET /v1/catalog/us/albums/1500000001"]);
    expect(album).toMatchObject({
      id: "1500000001",
      name: "Harbour Lights",
      description: "A bright pop record about coming home by sea.",
      curatorName: "Mira Solen",
      totalTrackCount: 4,
    });
    expect(album.tracks[0]).toEqual({
      id: "1000000001",
      catalogId: "1000000001",
      title: "Morning Tide",
      artist: "Mira Solen",
      artworkUrl: expect.stringContaining("/1500000001/"),
      duration: 14,
    });
    expect(api.host.calls).toEqual([]);
  });

  it.each([
    ["1500000002", "2019 年发行 · 官方完整专辑"],
    ["1500000003", "官方完整专辑"],
  ])("describes album %s without editorial notes from its release year", async (id, description) => {
    expect((await apiFetchAlbumDetails(DEV, "us", id)).description).toBe(description);
  });

  it("gives the album's artist and artwork to songs without their own", async () => {
    api.fetch.mockResolvedValueOnce(
      Response.json({
        data: [
          {
            id: "77",
            attributes: { name: "Bare", artistName: "Album Artist", artwork: { url: "album/{w}x{h}" } },
            views: { tracks: { data: [{ id: "78", attributes: { name: "Plain" } }] } },
          },
        ],
      }),
    );
    const album = await apiFetchAlbumDetails(DEV, "us", "77");
    expect(album.tracks).toEqual([{ id: "78", catalogId: "78", title: "Plain", artist: "Album Artist", artworkUrl: "album/{w}x{h}", duration: 0 }]);
    expect(album.totalTrackCount).toBe(1);
  });

  it.each([
    ["  ", "专辑 ID 不能为空"],
    ["1599999999", "获取专辑详情失败: HTTP 404"],
  ])("fails for the id %j", async (id, message) => {
    await expect(apiFetchAlbumDetails(DEV, "us", id)).rejects.toThrow(message);
  });

  it("fails with the id when the answer holds no album", async () => {
    api.fetch.mockResolvedValueOnce(Response.json({ data: [] }));
    await expect(apiFetchAlbumDetails(DEV, "us", "42")).rejects.toThrow("专辑不存在: 42");
  });
});

describe("apiFetchSongAlbumId", () => {
  it("names a song's album, and fails for a song the catalogue does not know", async () => {
    expect(await apiFetchSongAlbumId(DEV, "us", "1000000006")).toBe("1500000002");
    expect(api.requests()).toEqual(["GET /v1/catalog/us/songs/1000000006/albums"]);
    await expect(apiFetchSongAlbumId(DEV, "us", "999")).rejects.toThrow("HTTP 404");
  });
});
