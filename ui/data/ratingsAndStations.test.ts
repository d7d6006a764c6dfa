import { describe, expect, it, vi } from "vitest";
import { apiFetchSongRating, apiSetSongDislike, apiSetSongRating } from "./ratings";
import { apiFetchPersonalStations } from "./stations";
import { DEV, USER, setUpWebApiHarness } from "../test/fakes/webApiHarness";

const api = setUpWebApiHarness();

describe("song ratings", () => {
  it("reads no rating (404) as not loved and follows love, dislike and removal", async () => {
    expect(await apiFetchSongRating(DEV, USER, "1000000002")).toBe(false);
    await apiSetSongRating(DEV, USER, "1000000002", true);
    expect(await apiFetchSongRating(DEV, USER, "1000000002")).toBe(true);
    await apiSetSongDislike(DEV, USER, "1000000002", true);
    expect(await apiFetchSongRating(DEV, USER, "1000000002")).toBe(false);
    await apiSetSongRating(DEV, USER, "1000000002", false);
    expect(api.requests()).toEqual([
      "GET /v1/me/ratings/songs/1000000002",
      "PUT /v1/me/ratings/songs/1000000002",
      "GET /v1/me/ratings/songs/1000000002",
      "PUT /v1/me/ratings/songs/1000000002",
      "GET /v1/me/ratings/songs/1000000002",
      "DELETE /v1/me/ratings/songs/1000000002",
    ]);
    const [, put] = api.fetch.mock.calls[3];
    expect(put?.headers).toMatchObject({ "Content-Type": "application/json", "Music-User-Token": USER });
    expect(JSON.parse(String(put?.body))).toEqual({ type: "ratings", attributes: { value: -1 } });
    expect(api.fetch.mock.calls[5][1]?.body).toBeUndefined();
  });

  it("needs an id: a blank one reads as not loved without a request and cannot be written", async () => {
    expect(await apiFetchSongRating(DEV, USER, " ")).toBe(false);
    expect(api.requests()).toEqual([]);
    await expect(apiSetSongRating(DEV, USER, " ", true)).rejects.toThrow("歌曲 ID 不能为空");
    await expect(apiSetSongDislike(DEV, USER, "", true)).rejects.toThrow("歌曲 Catalog ID 不能为空");
  });

  it.each([
    [() => apiFetchSongRating(DEV, USER, "1000000001"), "查询歌曲评分失败: HTTP 500"],
    [() => apiSetSongRating(DEV, USER, "1000000001", true), "添加喜爱歌曲失败: HTTP 500"],
    [() => apiSetSongRating(DEV, USER, "1000000001", false), "取消喜爱歌曲失败: HTTP 500"],
    [() => apiSetSongDislike(DEV, USER, "1000000001", true), "标记减少推荐失败: HTTP 500"],
    [() => apiSetSongDislike(DEV, USER, "1000000001", false), "取消减少推荐失败: HTTP 500"],
  ])("names the failed operation: %#", async (call, message) => {
    api.services.failRoute("/v1/me/ratings/songs/:id", 500);
    await expect(call()).rejects.toThrow(message);
  });
});

describe("apiFetchPersonalStations", () => {
  it("gives the personal station and the discovery stations, and keeps them in the local store", async () => {
    const stations = await apiFetchPersonalStations(DEV, USER, "us");
    expect(stations).toEqual([
      { id: "ra.fenwa-fake-personal", name: "我的电台", artworkUrl: expect.any(String), type: "personal" },
      { id: "ra.fenwa-fake-discovery", name: "Discovery Station", artworkUrl: expect.any(String), type: "discovery" },
    ]);
    expect(api.requests()).toEqual(["GET /v1/catalog/us/stations?filter[identity]=personal", "GET /v1/me/recommendations"]);
    await vi.waitFor(() =>
      expect(api.host.library.playlists.get("ra.fenwa-fake-discovery")).toMatchObject({ track_ids: null, track_count: 0, description: null }),
    );
  });

  it("keeps the stations of whichever request answered, and fails only when neither did", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    api.services.failRoute("/v1/me/recommendations", 500);
    expect((await apiFetchPersonalStations(DEV, USER, "us")).map((s) => s.type)).toEqual(["personal"]);

    api.services.reset();
    api.services.failRoute("/v1/catalog/:sf/stations", 500);
    expect((await apiFetchPersonalStations(DEV, USER, "us")).map((s) => s.type)).toEqual(["discovery"]);

    api.services.failRoute("/v1/me/recommendations", 500);
    await expect(apiFetchPersonalStations(DEV, USER, "us")).rejects.toThrow("获取个人电台失败: HTTP 500");
  });
});
