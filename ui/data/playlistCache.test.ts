import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PlaylistRecord, TrackRecord } from "../foundation/records";
import { installFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { apiGetCachedPlaylistDetails, parseCatalogId } from "./playlistCache";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});

function song(id: string, extra: Partial<TrackRecord> = {}): TrackRecord {
  return { id, title: `Song ${id}`, artist_name: "Artist", duration_ms: 61_999, updated_at: 0, ...extra };
}

async function store(playlist: Partial<PlaylistRecord> & { ids: string[] }, songs: TrackRecord[] = []) {
  const { ids, ...fields } = playlist;
  const record: PlaylistRecord = {
    id: "p.cached",
    name: "Cached",
    track_ids: JSON.stringify(ids),
    track_count: ids.length,
    updated_at: 0,
    ...fields,
  };
  await host.bridge.invoke("db_save_playlists", { playlists: [record] });
  await host.bridge.invoke("db_save_tracks", { tracks: songs });
  host.calls.length = 0;
}

describe("apiGetCachedPlaylistDetails", () => {
  it.each([
    ["no record", null],
    ["no id list", { ids: [], track_ids: null }],
    ["an empty id list", { ids: [] }],
    ["120 songs counted but 100 ids stored", { ids: Array.from({ length: 100 }, (_, i) => String(i + 1)), track_count: 120 }],
  ])("is null for %s", async (_case, playlist) => {
    if (playlist) await store(playlist);
    expect(await apiGetCachedPlaylistDetails("p.cached")).toBeNull();
    expect(host.callsTo("db_get_tracks_by_ids")).toEqual([]);
  });

  it("shows a stored song, a placeholder for a missing digit id, drops a missing library id and rewrites the list", async () => {
    await store({ ids: ["111", "i.gone", "222"], description: null, last_modified_date: "2026-12-01T00:00:00Z" }, [song("111")]);
    const cached = await apiGetCachedPlaylistDetails("p.cached");
    expect(cached).toEqual({
      id: "p.cached",
      name: "Cached",
      description: "-",
      artworkUrl: undefined,
      totalTrackCount: 3,
      lastModifiedDate: "2026-12-01T00:00:00Z",
      tracks: [
        { id: "111", catalogId: "111", title: "Song 111", artist: "Artist", artworkUrl: undefined, duration: 61 },
        { id: "222", catalogId: "222", title: "加载中...", artist: "-", duration: 0 },
      ],
    });
    await vi.waitFor(() =>
      expect(host.library.playlists.get("p.cached")).toMatchObject({ track_ids: '["111","222"]', track_count: 2, name: "Cached" }),
    );
  });

  it("keeps a library song under the catalogue id of its raw_json and rewrites the list with it", async () => {
    await store({ ids: ["i.lib", "333"], name: "" }, [
      song("i.lib", { raw_json: JSON.stringify({ attributes: { playParams: { catalogId: "999" } } }) }),
      song("333", { duration_ms: null }),
    ]);
    const cached = await apiGetCachedPlaylistDetails("p.cached");
    expect(cached?.name).toBe("精选歌单");
    expect(cached?.tracks.map((t) => [t.id, t.catalogId, t.title, t.duration])).toEqual([
      ["999", "999", "Song i.lib", 61],
      ["333", "333", "Song 333", 0],
    ]);
    await vi.waitFor(() => expect(host.library.playlists.get("p.cached")?.track_ids).toBe('["999","333"]'));
  });

  it("does not rewrite an unchanged list, and answers null when the store fails", async () => {
    await store({ ids: ["111"] }, [song("111")]);
    expect((await apiGetCachedPlaylistDetails("p.cached"))?.tracks).toHaveLength(1);
    expect(host.callsTo("db_save_playlists")).toEqual([]);

    host.failCommand("db_get_tracks_by_ids", "disk I/O error");
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await apiGetCachedPlaylistDetails("p.cached")).toBeNull();
    expect(error).toHaveBeenCalledWith("[SQLite apiGetCachedPlaylistDetails 读取缓存失败]", "disk I/O error");
  });
});

describe("parseCatalogId", () => {
  it.each([
    ["a catalogue id", song("123"), "123"],
    ["catalogId in raw_json", song("i.a", { raw_json: '{"catalogId":"124"}' }), "124"],
    ["playParams in raw_json", song("i.a", { raw_json: '{"playParams":{"catalogId":"125"}}' }), "125"],
    ["a library id in raw_json", song("i.a", { raw_json: '{"catalogId":"i.b"}' }), null],
    ["no raw_json", song("i.a"), null],
  ])("reads %s", (_case, record, expected) => {
    expect(parseCatalogId(record)).toBe(expected);
  });

  it("logs unparseable raw_json with the record id", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(parseCatalogId(song("i.bad", { raw_json: "{not json" }))).toBeNull();
    expect(error).toHaveBeenCalledWith("[parseCatalogId JSON error]", "i.bad", expect.any(SyntaxError));
  });
});
