// The whole application: the real fenwa with its embedded UI under a private
// Xvfb and D-Bus session, pointed at the fake services and fenwa-token-service,
// driven through WebKitWebDriver (or, with FENWA_WEB_ENGINE=chromium, the
// Chromium backend through its remote debugging protocol). The cases run in order and build on each
// other, as one user's session would: start, sign in on the token service's
// page in the browser (back by deep link), search and play, lyrics,
// media keys, like, block, history, update notice, restart, the newest play
// request winning, a lost and regained service, the mini player, signing out. The web view
// reports an English locale here, so the UI speaks English.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";

import { lyricsFor, LINE_SECONDS } from "../dev/fake-services/fixtures/lyrics.mjs";
import { PREVIEW_SECONDS, startFakeServices } from "../dev/fake-services/server.mjs";
import { chromium, startDesktop, waitUntil } from "../host/tests/window/harness.mjs";
import { authorizeOnPage, recordOpenedAddresses } from "./browser.mjs";
import { invoke } from "./fenwa.mjs";
import { playHarbourLights, searchFor, WindowSlot } from "./window.mjs";

const ARTEFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "test-results");
const BAR = "[data-testid=player-bar]";
const TITLE = "[data-testid=player-title]";
const ALBUM_ROWS = "[data-panel=playlist-detail] [data-testid=track-row]";
const MPRIS = ["--session", "--dest", "org.mpris.MediaPlayer2.fenwa", "--object-path", "/org/mpris/MediaPlayer2"];

let services;
let desktop;
let nextOpenedAddress;
let windows;
let page;

async function open(args) {
  page = await windows.open(args);
}

async function closeWindow() {
  // The window's own close button ends the process (the script may not hear back).
  await page.eval(`() => { $named("header", "Close")?.click(); }`).catch(() => {});
  await windows.end();
}

/** The lyric line shown as current, and the playback time it was read at. */
function currentLyric() {
  return page.eval(`() => ({
    line: $("[data-panel=lyrics] button[data-current]")?.textContent.trim() ?? null,
    time: MusicKit.getInstance().currentPlaybackTime,
  })`);
}

/** `fenwa --invoke` with the running app's folders; answers the value or fails. */
async function hostCall(name, args) {
  const answer = await invoke(name, args, desktop.env);
  assert.ok(answer.ok, `${name}: ${answer.error}`);
  return answer.value;
}

/** Polls the store through `fenwa --invoke` until `check(value)` holds; fails with the last value. */
async function waitForStore(name, args, check) {
  let value;
  const held = await waitUntil(async () => check((value = await hostCall(name, args))), 30000);
  assert.ok(held, `${name} answered ${JSON.stringify(value)}`);
}

/** A method of the player's MPRIS interface, called on the app's session bus; answers gdbus's reply text. */
async function mpris(...method) {
  const { stdout } = await promisify(execFile)("gdbus", ["call", ...MPRIS, "--method", ...method], { env: desktop.env });
  return stdout.trim();
}

/** Polls `fn` (a function source, with `$` at hand) in the mini player's page until it answers a truthy value. */
async function inMiniPlayer(what, fn) {
  const end = Date.now() + 30000;
  let last;
  for (;;) {
    last = await windows.session
      .runIn("window=mini", `() => { const $ = (selector) => document.querySelector(selector); return (${fn})(); }`)
      .catch((error) => ({ error: error.message }));
    if (last?.value) return last.value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} in the mini player (last: ${JSON.stringify(last)})`);
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
}

/** Presses the mini player's button named `name` once it is enabled. */
function pressInMiniPlayer(name) {
  return inMiniPlayer(`"${name}"`, `() => {
    const button = document.querySelector(${JSON.stringify(`button[aria-label="${name}"]`)});
    if (!button || button.disabled) return false;
    button.click();
    return true;
  }`);
}

/** Waits until the media controls' PlaybackStatus is `expected`. */
async function waitForPlaybackStatus(expected) {
  let status;
  const shown = await waitUntil(async () => {
    status = await mpris("org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", "PlaybackStatus");
    return status === `(<'${expected}'>,)`;
  }, 30000);
  assert.ok(shown, `PlaybackStatus ${status}`);
}

/** Waits until the playing song has a few seconds left, so it cannot end under the next step. */
function awayFromItsEnd() {
  return page.waitFor("a song with time to spare", `() => {
    const mk = MusicKit.getInstance();
    return mk.currentPlaybackDuration > 0 && mk.currentPlaybackTime < mk.currentPlaybackDuration - 6;
  }`);
}

/** The titles in the queue panel's "Up Next" list (the panel is opened and closed around the read). */
async function upcomingTitles() {
  await page.click(BAR, "Playing Next");
  await page.waitFor("the queue panel", `() => $("[data-testid=queue-panel]")`);
  const titles = await page.eval(`() => [...document.querySelectorAll("[data-testid=queue-upcoming] li p:first-child")].map((p) => p.textContent.trim())`);
  await page.click(BAR, "Playing Next");
  await page.waitFor("the queue panel to close", `() => !$("[data-testid=queue-panel]")`);
  return titles;
}

before(async () => {
  services = await startFakeServices({ tokenService: true });
  Object.assign(process.env, services.env);
  desktop = await startDesktop();
  windows = new WindowSlot(desktop);
  nextOpenedAddress = recordOpenedAddresses(desktop);
});
after(async () => {
  await windows?.end();
  await desktop?.stop();
  await services?.close();
});

// Generous: CI runs the sanitizer build on a shared machine.
describe("Fenwa against the fake services", { timeout: 600000 }, () => {
  test("starts signed out, with the engine ready on the fake services", async () => {
    await open([]);
    await page.waitFor("the sign-in screen", `() => $named("body", "Enter Token Manually")`);
    // The stand-in SDK came from the fake origin and the engine reports the storefront.
    await page.waitFor("the engine", `() => typeof MusicKit !== "undefined" && document.body.textContent.includes("US")`);
    // The drawing mode the host hands the page marks its root; drawn in software, glass has no backdrop filter.
    const drawing = await page.eval(`() => {
      const glass = document.createElement("div");
      glass.className = "glass-pill";
      document.body.append(glass);
      const style = getComputedStyle(glass);
      const filter = style.backdropFilter || style.webkitBackdropFilter;
      glass.remove();
      return { gpu: window.__FENWA__.settings.gpuCompositing, software: document.documentElement.classList.contains("software-drawing"), filter };
    }`);
    assert.equal(typeof drawing.gpu, "boolean");
    assert.equal(drawing.software, !drawing.gpu);
    assert.match(drawing.filter, drawing.software ? /^none$/ : /blur/);
    await closeWindow();
  });

  test("signs in on the token service's page in the browser, back through the fenwa: link", async () => {
    await open([]);
    await page.waitFor("the engine", `() => document.body.textContent.includes("Engine ready")`);
    await page.click("body", "Sign In");
    const address = await nextOpenedAddress();
    // The sign-in's one-time state goes to the page and comes back in its link.
    const state = new URL(address).searchParams.get("state");
    assert.match(address, new RegExp(`^${services.tokenServiceOrigin}/login\\?lang=en&state=[0-9a-f]{32}$`));
    const link = await authorizeOnPage(desktop, address);
    assert.equal(link, `fenwa:?token=fake-music-user-token&state=${state}`);
    await open([link]);
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);
  });

  test("lays the home view out for the window's width: six card columns at 1600 px", async () => {
    // Both engines must read the style sheet's width queries (Chromium 102 reads no range syntax).
    const columns = await page.waitFor(
      "the card grid",
      `() => { const grid = $('[class~="xl:grid-cols-6"]'); return grid && innerWidth >= 1280 && getComputedStyle(grid).gridTemplateColumns.split(" ").length; }`,
    );
    assert.equal(columns, 6);
  });

  test("searches, opens an album and plays it audibly", async () => {
    await playHarbourLights(page);
    await page.waitFor("the pause button", `(bar) => $named(bar, "Pause")`, [BAR]);
  });

  test("shows the lyrics and follows the music line by line", async () => {
    await page.click(BAR, "Lyrics");
    const lines = lyricsFor("1000000001")
      .split("\n")
      .filter((l) => /^\[\d\d:/.test(l))
      .map((l) => l.replace(/^\[[^\]]*\]/, ""));
    const seen = new Set();
    const end = Date.now() + 15000;
    while (seen.size < 2 && Date.now() < end) {
      const { line, time } = await currentLyric();
      if (line) {
        const due = Math.min(Math.floor(time / LINE_SECONDS), lines.length - 1);
        // The line read is the one due at the time read, or a neighbour at a line change.
        // (The line's button also shows its time after the words.)
        assert.ok([due - 1, due, due + 1].some((i) => lines[i] && line.startsWith(lines[i])), `at ${time} s the current line is "${line}"`);
        if (seen.size === 0) await page.screenshot(path.join(ARTEFACTS, "lyrics.png"));
        seen.add(line);
      }
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    assert.ok(seen.size >= 2, `the current line moved on (saw ${[...seen].join(" | ")})`);

    // A click on a line seeks there (paused, so the song cannot end meanwhile);
    // centring the last line scrolls the lyrics, never the window's layout.
    await page.click(BAR, "Pause");
    const headerTop = `() => $("[data-testid=app-header]").getBoundingClientRect().top`;
    const top = await page.eval(headerTop);
    for (const index of [lines.length - 1, 0]) {
      await page.eval(`(index) => document.querySelectorAll("[data-panel=lyrics] li button")[index].click()`, index);
      await page.waitFor(`line ${index} to be current`, `(text) => $("[data-panel=lyrics] button[data-current]")?.textContent.startsWith(text)`, [lines[index]]);
      await page.waitFor("the lyrics to stop scrolling", `() => new Promise((done) => {
        const box = $("[data-testid=lyrics-scroll]");
        const before = box.scrollTop;
        setTimeout(() => done(box.scrollTop === before), 250);
      })`);
      assert.equal(await page.eval(headerTop), top, `the header moved with line ${index} current`);
    }
    await page.click(BAR, "Play");
    await page.click(BAR, "Lyrics"); // back to the album
    await page.waitFor("the album again", `() => !$("[data-panel=lyrics] button[data-current]")`);
  });

  test("skips to the next song and pauses through MPRIS, which shows its title and length; the player bar follows", async () => {
    await awayFromItsEnd();
    assert.equal(await page.eval(`(t) => $(t).textContent.trim()`, TITLE), "Morning Tide");
    await mpris("org.mpris.MediaPlayer2.Player.Next");
    await page.waitForText(TITLE, "Salt and Glass");
    await page.waitFor("the next song to play", `() => MusicKit.getInstance().currentPlaybackTime > 0.3`);
    // The desktop's media widgets show the playing song: its title and length.
    // The length follows once the player knows it (the catalogue's comes first).
    const seconds = await page.eval(`() => MusicKit.getInstance().currentPlaybackDuration`);
    let metadata;
    let length;
    const shown = await waitUntil(async () => {
      metadata = await mpris("org.freedesktop.DBus.Properties.Get", "org.mpris.MediaPlayer2.Player", "Metadata");
      length = Number(/'mpris:length': <int64 (\d+)>/.exec(metadata)?.[1]);
      return metadata.includes("'xesam:title': <'Salt and Glass'>") && Math.abs(length / 1e6 - seconds) < 1;
    }, 30000);
    assert.ok(shown, `Metadata ${metadata} for a song of ${seconds} s`);
    console.log(`MPRIS Metadata while playing: ${metadata}`);
    // Paused from here on, so the rest of the session does not race the end of the song.
    await mpris("org.mpris.MediaPlayer2.Player.PlayPause");
    await page.waitFor("the play button", `(bar) => $named(bar, "Play")`, [BAR]);
    // The desktop hears of it too (the page reports its state to the host).
    await waitForPlaybackStatus("Paused");
  });

  test("likes the playing song into the local store", async () => {
    await page.click(BAR, "Favorite");
    await page.waitFor("the liked state", `(bar) => $named(bar, "Unfavorite")`, [BAR]);
    await waitForStore("db_get_favorite_ids", {}, (ids) => ids.includes("1000000002"));
  });

  test("blocks a song after confirmation: shown blocked, stored, and gone from the queue", async () => {
    assert.deepEqual(await upcomingTitles(), ["Lantern Street", "Northbound"]);
    await page.waitFor(
      "the block button of Lantern Street",
      `(rows) => { const row = [...document.querySelectorAll(rows)].find((el) => el.textContent.includes("Lantern Street"));
        const button = row && $named(row, "Block Track"); button?.click(); return !!button; }`,
      [ALBUM_ROWS],
    );
    await page.click("[role=dialog]", "Block Track");
    await page.waitFor(
      "Lantern Street shown blocked",
      `(rows) => [...document.querySelectorAll(rows)].some((el) => el.textContent.includes("Lantern Street") && el.dataset.blocked === "true")`,
      [ALBUM_ROWS],
    );
    await waitForStore("db_get_blacklist_ids", {}, (ids) => ids.includes("1000000003"));
    assert.deepEqual(await upcomingTitles(), ["Northbound"]);
    assert.equal(await page.eval(`(t) => $(t).textContent.trim()`, TITLE), "Salt and Glass");
  });

  test("lists the played songs in the history, newest first", async () => {
    await page.click("body", "Recently Played");
    const rows = "[data-panel=history] [data-testid=track-row]";
    const titles = await page.waitFor(
      "the plays in the history",
      `(rows) => { const titles = [...document.querySelectorAll(rows)].map((row) => row.textContent);
        return titles.length >= 2 ? titles : null; }`,
      [rows],
    );
    assert.match(titles[0], /Salt and Glass/);
    assert.match(titles[1], /Morning Tide/);
    assert.ok(!titles.some((t) => t.includes("Lantern Street")), titles.join(" | "));
  });

  test("moves a switch's knob and grows a hovered card: the engine reads the built transforms", async () => {
    // The hover rule of a card's artwork, as this engine parsed it: a property it does not know would be dropped.
    const hoverTransform = await page.eval(`() => {
      const rules = [...document.styleSheets].flatMap((sheet) => [...sheet.cssRules]);
      const all = (list) => list.flatMap((rule) => [rule, ...(rule.cssRules ? all([...rule.cssRules]) : [])]);
      const hover = all(rules).find((rule) => /group-hover.*scale-105/.test(rule.selectorText ?? "") && rule.selectorText.includes(":hover"));
      return hover?.style.transform ?? null;
    }`);
    assert.match(hoverTransform ?? "", /scale\(/);
    await page.click("[data-testid=app-header]", "Preferences");
    await page.waitFor("the settings", `() => $("[role=switch]")`);
    const knobAt = `() => { const s = $("[role=switch]"); return s.firstElementChild.getBoundingClientRect().x - s.getBoundingClientRect().x; }`;
    const before = await page.eval(knobAt);
    await page.eval(`() => $("[role=switch]").click()`);
    const moved = await page.waitFor("the knob to move", `(before) => { const s = $("[role=switch]"); const x = s.firstElementChild.getBoundingClientRect().x - s.getBoundingClientRect().x; return Math.abs(x - before) > 10 && x; }`, [before]);
    assert.ok(Math.abs(moved - before) >= 16, `the knob moved from ${before} to ${moved}`);
    await page.eval(`() => $("[role=switch]").click()`);
    await page.click("[role=dialog]", "Save & Close");
    await page.waitFor("the settings to close", `() => !$("[role=switch]")`);
  });

  test("announces the newer version the update feed offers", async () => {
    await page.waitForText("[data-testid=update-notice]", `v${services.options.updateVersion}`);
    await page.screenshot(path.join(ARTEFACTS, "fenwa.png"));
  });

  test("finds the queue restored after the window is closed and started again", async () => {
    const before = { title: "Salt and Glass", upcoming: ["Northbound"] };
    // The session is written shortly after each change: wait until the store holds this one.
    await waitForStore("db_get_sync_meta", { key: "fenwa:playback_session" }, (text) => {
      const record = text && JSON.parse(text);
      const titles = record?.queueTracks.slice(record.currentIndex).map((track) => track.title);
      return JSON.stringify(titles) === JSON.stringify([before.title, ...before.upcoming]);
    });
    await closeWindow();
    await open([]);
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);
    await page.waitForText(TITLE, before.title);
    assert.deepEqual(await upcomingTitles(), before.upcoming);
    await closeWindow();
  });

  // "Homeward" (19 s) is longer than a preview. Chromium grants the stand-in
  // ClearKey, so the song plays encrypted through Media Source Extensions;
  // WebKitGTK has no encrypted media, so the status says songs play as previews. A
  // watch inside the page notes the audio element once the song plays, sends
  // it to just before the preview's end and keeps the furthest time reached:
  // polled from here, the short song could end unseen on a busy machine.
  test(chromium ? "plays an encrypted song past the preview length" : "says previews only and plays the preview", async () => {
    await open([]);
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);
    if (!chromium) await page.waitFor("the previews-only status", `() => document.body.textContent.includes("songs play as previews: the WebKitGTK engine has no encrypted media")`);
    await page.eval(`(seekTo) => {
      const watch = (window.homeward = { started: null, furthest: 0 });
      document.addEventListener("timeupdate", (event) => {
        const audio = event.target;
        if (MusicKit.getInstance().nowPlayingItem?.id !== "1000000012" || audio.paused) return;
        if (watch.started) {
          watch.furthest = Math.max(watch.furthest, audio.currentTime);
        } else if (audio.currentTime > 0.2) {
          watch.started = { encrypted: Boolean(audio.mediaKeys), stream: audio.src.startsWith("blob:"), duration: Math.round(audio.duration) };
          audio.currentTime = seekTo;
        }
      }, true);
    }`, PREVIEW_SECONDS - 0.5);
    await page.type("input[type=search]", "Paper Birds\uE007");
    await page.click("[data-panel=search]", "Paper Birds");
    await page.waitForText("[data-panel=playlist-detail] [data-testid=detail-title]", "Paper Birds");
    await page.waitFor(
      "the row of Homeward",
      `(rows) => { const row = [...document.querySelectorAll(rows)].find((el) => el.textContent.includes("Homeward")); row?.click(); return !!row; }`,
      [ALBUM_ROWS],
    );
    const started = await page.waitFor("Homeward to play", `() => window.homeward.started`, [], 60000);
    if (!chromium) {
      assert.deepEqual(started, { encrypted: false, stream: false, duration: PREVIEW_SECONDS });
      return;
    }
    assert.equal(started.encrypted, true);
    assert.equal(started.stream, true);
    assert.ok(started.duration > 18, `duration ${started.duration}`);
    await page.waitFor("playback past the preview length", `(past) => window.homeward.furthest > past`, [PREVIEW_SECONDS + 1], 30000);
  });

  // The licence server refuses (-1021) "Folded Sky" (16 s): a toast and the
  // status name the refusal, the song plays as its clear preview, and with
  // licences granted again the next song ("River Stones") plays in full.
  test("a refused licence: the toast and the status say so, the song plays as a preview and the next one in full", { skip: !chromium && "WebKitGTK asks for no licences" }, async () => {
    const refusal = "Apple Music refused this song's licence (status -1021); playing its preview";
    services.refuseLicences(-1021);
    await page.waitFor(
      "the row of Folded Sky",
      `(rows) => { const row = [...document.querySelectorAll(rows)].find((el) => el.textContent.includes("Folded Sky")); row?.click(); return !!row; }`,
      [ALBUM_ROWS],
    );
    await page.waitFor("the refusal toast", `(text) => $("[data-sonner-toaster]")?.textContent.includes(text)`, [refusal]);
    await page.screenshot(path.join(ARTEFACTS, "licence-refused.png"));
    const preview = await page.waitFor("Folded Sky's preview to play", `() => {
      const audio = document.querySelector("#apple-music-player");
      return MusicKit.getInstance().nowPlayingItem?.id === "1000000009" && !audio.paused && audio.currentTime > 0.2 &&
        { stream: audio.src.startsWith("blob:"), duration: Math.round(audio.duration) };
    }`, [], 30000);
    assert.deepEqual(preview, { stream: false, duration: PREVIEW_SECONDS });
    await page.waitForText("[data-testid=status-text]", refusal);

    services.refuseLicences(null);
    await page.click(BAR, "Next");
    const next = await page.waitFor("River Stones to play", `() => {
      const audio = document.querySelector("#apple-music-player");
      return MusicKit.getInstance().nowPlayingItem?.id === "1000000010" && !audio.paused && audio.currentTime > 0.2 &&
        { encrypted: Boolean(audio.mediaKeys), stream: audio.src.startsWith("blob:") };
    }`, [], 30000);
    assert.deepEqual(next, { encrypted: true, stream: true });
    await page.waitForText("[data-testid=status-text]", "Playing full length");
  });

  test("plays the song started while an album's songs are still on their way, not the album", async () => {
    services.holdRequests("/v1/catalog/us/albums/");
    await searchFor(page, "Harbour");
    await page.click("[data-panel=search]", 'Play "Harbour Lights"');
    await waitUntil(async () => services.heldRequests().length > 0, 30000);
    await searchFor(page, "Room 3");
    await page.waitFor(
      "the row of Room 3",
      `() => { const row = [...document.querySelectorAll("[data-panel=search] [data-testid=track-row]")].find((el) => /Room 3(?!\\d)/.test(el.textContent));
        row?.click(); return !!row; }`,
    );
    await page.waitForText(TITLE, "Room 3");
    services.release();
    await new Promise((resolve) => setTimeout(resolve, 3000));
    assert.equal(await page.eval(`(t) => $(t).textContent.trim()`, TITLE), "Room 3");
    assert.equal(await page.eval(`() => MusicKit.getInstance().nowPlayingItem?.attributes.name`), "Room 3");
  });

  test("says the network is lost while the services are down, and has the queue again once they are back", async () => {
    await page.waitFor("Room 3 to play", `() => MusicKit.getInstance().isPlaying`, [], 30000);
    const { port } = services;
    await services.close();
    await searchFor(page, "Harbour");
    await page.waitFor(
      "the lost network shown",
      `() => document.body.textContent.includes("Network connection failed") || document.body.textContent.includes("did not load in time")`,
      [],
      60000,
    );
    services = await startFakeServices({ port, tokenService: true });
    // The page may have reloaded itself meanwhile, or still do so; either way the song is back in
    // the bar and plays again. A press of Play made just before such a reload is lost, so Play is
    // pressed again until the music plays.
    await page.waitForText(TITLE, "Room 3", 120000);
    const end = Date.now() + 120000;
    for (;;) {
      const playing = await page.eval(`() => typeof MusicKit !== "undefined" && !!MusicKit.getInstance()?.isPlaying`).catch(() => false);
      if (playing) break;
      assert.ok(Date.now() < end, "the music plays again once the services are back");
      await page.eval(`(bar) => { $named(bar, "Play")?.click(); }`, BAR).catch(() => {});
      await new Promise((resolve) => setTimeout(resolve, 5000));
    }
    assert.equal(await page.eval(`(t) => $(t).textContent.trim()`, TITLE), "Room 3");
  });

  test("the mini player shows the playing song, and its buttons skip, pause and play it; closing it leaves the music on", async () => {
    // Another term than the last search's, which ran while the services were down.
    await searchFor(page, "Harbour Lights");
    await page.click("[data-panel=search]", "Harbour Lights");
    await page.waitForText("[data-panel=playlist-detail] [data-testid=detail-title]", "Harbour Lights");
    await page.click("[data-panel=playlist-detail]", "Play All");
    await page.waitForText(TITLE, "Morning Tide");
    await page.waitFor("Morning Tide to play", `() => MusicKit.getInstance().isPlaying`, [], 30000);
    await page.click(BAR, "Mini Player");
    await inMiniPlayer('"Morning Tide" shown', `() => $("[data-testid=mini-player-title]")?.textContent === "Morning Tide"`);

    await pressInMiniPlayer("Next");
    await page.waitForText(TITLE, "Salt and Glass");
    await inMiniPlayer('"Salt and Glass" shown', `() => $("[data-testid=mini-player-title]")?.textContent === "Salt and Glass"`);
    await page.waitFor("Salt and Glass to play", `() => MusicKit.getInstance().isPlaying`, [], 30000);
    await pressInMiniPlayer("Pause");
    await page.waitFor("the music to pause", `() => !MusicKit.getInstance().isPlaying`, [], 30000);
    await pressInMiniPlayer("Play");
    await page.waitFor("the music to play again", `() => MusicKit.getInstance().isPlaying`, [], 30000);

    await pressInMiniPlayer("Close Mini Player");
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(await page.eval(`() => MusicKit.getInstance().isPlaying`), true);
  });

  test("signing out stops the music: the engine is silent and the media controls say Stopped", async () => {
    await page.waitFor("the music to play", `() => MusicKit.getInstance().isPlaying`, [], 30000);
    await page.click("[data-testid=app-header]", "Preferences");
    await page.click("body", "Sign Out");
    await page.waitFor("the sign-in screen", `() => $named("body", "Enter Token Manually")`);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    assert.equal(await page.eval(`() => MusicKit.getInstance().isPlaying || !(document.querySelector("audio")?.paused ?? true)`), false);
    await waitForPlaybackStatus("Stopped");
    await closeWindow();
  });
});
