// The real `fenwa` binary's store, configuration, lyrics lookup and update
// check against the fake services, through `fenwa --invoke` (no window
// needed); run against the Linux and the Windows build alike.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { existsSync } from "node:fs";
import path from "node:path";

import { lyricsFor, translationFor } from "../dev/fake-services/fixtures/lyrics.mjs";
import { startFakeServices } from "../dev/fake-services/server.mjs";
import { invoke, run, temporaryHome } from "./fenwa.mjs";

let services;
let home;
before(async () => {
  services = await startFakeServices();
  home = temporaryHome();
});
after(async () => {
  await services.close();
  home.remove();
});

const call = (name, args, env = services.env) => invoke(name, args, { ...home.env, ...env });

test("an installer hook call ends the start at once with code 0, touching nothing", async () => {
  for (const args of [["--install", "1.2.3"], ["--UPDATED", "1.2.4"], ["--obsolete", "1.0.0"], ["--uninstall", "1.2.3"]]) {
    assert.deepEqual(await run(args, home.env, 20000), { code: 0, out: "", err: "", timedOut: false }, args[0]);
  }
  assert.equal(existsSync(home.dataDir), false);
});

describe("the store and the configuration, kept from one run to the next", () => {
  test("a new store is empty; what one run saves the next reads", async () => {
    assert.deepEqual(await call("db_get_history", {}), { ok: true, value: [] });
    assert.deepEqual(await call("db_get_sync_meta", { key: "library" }), { ok: true, value: null });
    assert.deepEqual(await call("db_set_sync_meta", { key: "library", value: "2026-12-14 ✓" }), { ok: true, value: null });
    assert.deepEqual(await call("db_get_sync_meta", { key: "library" }), { ok: true, value: "2026-12-14 ✓" });
    assert.ok(existsSync(path.join(home.dataDir, "fenwa.db")));
  });

  test("the configuration keeps its device id and takes the saved window", async () => {
    const id = await call("get_device_id", {});
    assert.match(id.value, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const first = await call("load_config", {});
    assert.equal(first.value.device_id, id.value);
    const saved = { ...first.value, width: 1400, height: 900, x: -20, y: 40 };
    assert.deepEqual(await call("save_config", { config: saved }), { ok: true, value: null });
    assert.deepEqual(await call("load_config", {}), { ok: true, value: saved });
    assert.deepEqual(await call("get_device_id", {}), id);
    const refused = await call("save_config", { config: { ...saved, width: -1 } });
    assert.equal(refused.ok, false);
    assert.deepEqual(await call("load_config", {}), { ok: true, value: saved });
  });
});

describe("fetch_qq_lyrics against the fake lyrics service", () => {
  test("finds each song past the live decoys and answers its decoded LRC", async () => {
    const cases = [
      { trackId: "1000000001", title: "Morning Tide", artist: "Mira Solen", duration: 14 },
      // "Room 1" is a candidate too; only the exact title passes.
      { trackId: "1000001011", title: "Room 11", artist: "Ada Vale", duration: 14 },
      // Edition markers and a second artist are cleaned off before the search.
      { trackId: "1000000012", title: "Homeward (feat. Someone) [Explicit]", artist: "Jun Arata & Guest", duration: 19 },
      { trackId: "1000000007", title: "Night Shift", artist: "The Lanterns", duration: null },
    ];
    for (const song of cases) {
      assert.deepEqual(await call("fetch_qq_lyrics", song), { ok: true, value: lyricsFor(song.trackId) }, song.title);
    }
  });

  test("falls through failing quick searches to the desktop search and its duration rule", async () => {
    services.failRoute("/splcloud/fcgi-bin/smartbox_new.fcg", 500);
    try {
      const song = { trackId: "1000000004", title: "Northbound", artist: "Mira Solen" };
      assert.deepEqual(await call("fetch_qq_lyrics", { ...song, duration: 18 }), { ok: true, value: lyricsFor("1000000004") });
      assert.deepEqual(await call("fetch_qq_lyrics", { ...song, trackId: "x", duration: 60 }), {
        ok: false,
        error: "未匹配到符合原版条件的合格候选曲目",
      });
    } finally {
      services.reset();
    }
  });

  test("fetch_lyrics_translation answers the found lyric's translation, or null", async () => {
    const song = { trackId: "1000000002", title: "Salt and Glass", artist: "Mira Solen", duration: 16 };
    assert.deepEqual(await call("fetch_lyrics_translation", song), { ok: true, value: translationFor("1000000002") });
    const untranslated = { trackId: "1000000003", title: "Lantern Street", artist: "Mira Solen", duration: null };
    assert.deepEqual(await call("fetch_lyrics_translation", untranslated), { ok: true, value: null });
  });

  test("answers from its cache once the service is gone, and names a song the service lacks", async () => {
    const song = { trackId: "1000000010", title: "River Stones", artist: "Jun Arata", duration: 12 };
    assert.equal((await call("fetch_qq_lyrics", song)).value, lyricsFor("1000000010"));
    const gone = { FENWA_LYRICS_BASE: "http://127.0.0.1:9", FENWA_LYRICS_API_BASE: "http://127.0.0.1:9" };
    assert.equal((await call("fetch_qq_lyrics", song, gone)).value, lyricsFor("1000000010"));
    assert.deepEqual(await call("fetch_qq_lyrics", { ...song, trackId: "404", title: "Unheard Of" }), {
      ok: false,
      error: "未在 QQ 音乐中匹配到对应歌曲",
    });
  });
});

test("check_for_updates reads the fake feed's newer version", async () => {
  assert.deepEqual(await call("check_for_updates", {}), { ok: true, value: "0.0.62" });
  const same = await startFakeServices({ updateVersion: "0.0.61" });
  try {
    assert.deepEqual(await call("check_for_updates", {}, same.env), { ok: true, value: null });
  } finally {
    await same.close();
  }
});

describe("the desktop presence commands", () => {
  test("the desktop settings start at their defaults, refuse a bad client id and are read by the next run", async () => {
    // No window under --invoke, so no tray icon: "close to tray" cannot be offered.
    const defaults = { notifications: true, chatPresence: false, chatClientId: "", closeToTray: false, trayAvailable: false };
    assert.deepEqual(await call("desktop_settings_get", {}), { ok: true, value: defaults });
    const refused = await call("desktop_settings_set", { settings: { chatClientId: "not digits" } });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /expected up to 32 digits/);
    const changed = { ...defaults, notifications: false, chatPresence: true, chatClientId: "123456789012345678" };
    const settings = { notifications: false, chatPresence: true, chatClientId: "123456789012345678" };
    assert.deepEqual(await call("desktop_settings_set", { settings }), { ok: true, value: changed });
    assert.deepEqual(await call("desktop_settings_get", {}), { ok: true, value: changed });
    assert.ok(existsSync(path.join(home.configDir, "desktop.json")));
  });

  test("scrobbling starts with neither service connected and nothing waiting", async () => {
    const status = await call("scrobble_status", {});
    assert.equal(status.ok, true, status.error);
    for (const service of ["listenbrainz", "lastfm"]) {
      assert.equal(status.value[service].connected, false, service);
      assert.equal(status.value[service].pending, 0, service);
      assert.deepEqual(status.value[service].rejected, [], service);
    }
  });
});
