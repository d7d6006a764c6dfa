import { describe, expect, it } from "vitest";
import { invoke, listen } from "../bridge";
import { installFakeHost } from "./fakeHost";

function hostAt(start: number) {
  const clock = { now: start };
  const host = installFakeHost({ now: () => clock.now });
  return { host, clock };
}

const play = (id: string) => ({ record: { track_id: id, track_title: `T${id}`, artist_name: "A" } });

describe("fake host store commands", () => {
  it("absorbs a repeated play within five seconds, inclusive", async () => {
    const { clock } = hostAt(1000);
    await invoke("db_record_play", play("a"));
    clock.now += 3;
    await invoke("db_record_play", play("a"));
    await invoke("db_record_play", play("b"));
    clock.now += 2;
    await invoke("db_record_play", play("a"));
    clock.now += 1;
    await invoke("db_record_play", play("a"));
    const history = await invoke<{ track_id: string; played_at: number }[]>("db_get_history", {});
    expect(history.map((row) => [row.track_id, row.played_at])).toEqual([
      ["a", 1006],
      ["b", 1003],
      ["a", 1000],
    ]);
  });

  it("limits the history to 50 by default and 100 at most", async () => {
    const { clock } = hostAt(0);
    for (let i = 0; i < 120; i++) {
      clock.now += 10;
      await invoke("db_record_play", play(String(i % 3)));
    }
    expect(await invoke<unknown[]>("db_get_history", { limit: null })).toHaveLength(50);
    expect(await invoke<unknown[]>("db_get_history", { limit: 500 })).toHaveLength(100);
    expect(await invoke<unknown[]>("db_get_history", { limit: 0 })).toHaveLength(0);
  });

  it("answers tracks by id in the order asked, without duplicates, with the host's clock", async () => {
    const { clock } = hostAt(500);
    const rec = (id: string, title: string) => ({ id, title, artist_name: "A", updated_at: 0 });
    await invoke("db_save_tracks", { tracks: [rec("a", "A1"), rec("b", "B"), rec("a", "A2")] });
    clock.now = 600;
    const rows = await invoke<{ id: string; title: string; updated_at: number }[]>("db_get_tracks_by_ids", {
      ids: ["b", "a", "b", "x"],
    });
    expect(rows.map((r) => [r.id, r.title, r.updated_at])).toEqual([
      ["b", "B", 500],
      ["a", "A2", 500],
    ]);
  });

  it("lists favourite ids with catalogue ids after their row and removes by either id", async () => {
    hostAt(0);
    const fav = (id: string, catalog_id: string) => ({ id, catalog_id, title: "T", artist_name: "A", created_at: 1 });
    await invoke("db_save_favorites", { favorites: [fav("i.abc", "123"), fav("456", "456")] });
    expect(await invoke("db_get_favorite_ids")).toEqual(["i.abc", "123", "456"]);
    await invoke("db_remove_favorite", { id: "123" });
    expect(await invoke("db_get_favorite_ids")).toEqual(["456"]);
  });

  it("moves a re-blocked song to the front", async () => {
    const { clock } = hostAt(10);
    const block = (id: string) => invoke("db_add_to_blacklist", { record: { catalog_id: id, title: "T", artist_name: "A" } });
    await block("1");
    clock.now = 20;
    await block("2");
    clock.now = 30;
    await block("1");
    expect(await invoke("db_get_blacklist_ids")).toEqual(["1", "2"]);
  });

  it.each([
    ["db_get_trakcs", {}, "Command db_get_trakcs not found"],
    [
      "db_remove_from_blacklist",
      { catalog_id: "1" },
      "invalid args `catalogId` for command `db_remove_from_blacklist`: command db_remove_from_blacklist missing required key catalogId",
    ],
    [
      "update_taskbar_playback_state",
      { isPlaying: "true", hasTrack: true },
      'invalid args `isPlaying` for command `update_taskbar_playback_state`: invalid type: string "true", expected a boolean',
    ],
    [
      "db_get_history",
      { limit: -1 },
      "invalid args `limit` for command `db_get_history`: invalid value: integer `-1`, expected an integer between 0 and 4294967295",
    ],
    [
      "db_save_tracks",
      { tracks: [{ id: "1", artist_name: "A", updated_at: 0 }] },
      "invalid args `tracks` for command `db_save_tracks`: element 0: missing field `title`",
    ],
    [
      "db_add_favorite",
      { favorite: { id: "1", title: "T", artist_name: "A", created_at: 1.5 } },
      "invalid args `favorite` for command `db_add_favorite`: field `created_at`: invalid type: floating point `1.5`, expected an integer between -9223372036854775808 and 9223372036854775807",
    ],
    [
      "fetch_qq_lyrics",
      { trackId: "1", title: "Song", artist: "A", duration: "200" },
      'invalid args `duration` for command `fetch_qq_lyrics`: invalid type: string "200", expected a number',
    ],
  ])("refuses %s %j like the host", async (name, args, error) => {
    const host = installFakeHost();
    await expect(invoke(name, args)).rejects.toBe(error);
    expect(host.taskbar).toBeNull();
    expect(host.library.tracks.size).toBe(0);
  });
});

describe("fake host shell", () => {
  it("delivers events to listeners until they unsubscribe", async () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    const unlisten = await listen("update-available", (v) => seen.push(v));
    host.emit("update-available", "1.2.0");
    unlisten();
    host.emit("update-available", "1.3.0");
    expect(seen).toEqual(["1.2.0"]);
    expect(host.listenerCount("update-available")).toBe(0);
  });

  it("opens only web, mail and phone links", async () => {
    const host = installFakeHost();
    await invoke("shell_open_url", { url: "https://example.com/a" });
    await expect(invoke("shell_open_url", { url: "file:///etc/passwd" })).rejects.toBe(
      "不允许打开的链接: file:///etc/passwd",
    );
    expect(host.openedUrls).toEqual(["https://example.com/a"]);
  });
});
