// The whole application: the real fenwa with its embedded UI under a private
// Xvfb and D-Bus session, pointed at the fake services, driven through
// WebKitWebDriver. The cases run in order and build on each other, as one
// user's session would: start, sign in by deep link, play, lyrics, media
// keys, like, block, history, update notice, restart. The web view reports an
// English locale here, so the UI speaks English.
import assert from "node:assert/strict";
import { spawn, execFile } from "node:child_process";
import { createInterface } from "node:readline";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";

import { lyricsFor, LINE_SECONDS } from "../dev/fake-services/fixtures/lyrics.mjs";
import { startFakeServices } from "../dev/fake-services/server.mjs";
import { startDesktop } from "../host/tests/window/harness.mjs";
import { invoke } from "./fenwa.mjs";
import { Window } from "./window.mjs";

const ARTEFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "test-results");
const SIGN_IN_LINK = "fenwa://auth?token=fake-music-user-token";
const BAR = "[data-testid=player-bar]";
const TITLE = "[data-testid=player-title]";

let services;
let bus;
let desktop;
let session;
let page;

/** A private session bus: { address, stop() }. */
async function startSessionBus() {
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "ignore"] });
  const address = await new Promise((resolve) => createInterface({ input: daemon.stdout }).once("line", resolve));
  return { address: address.trim(), stop: () => daemon.kill() };
}

async function open(args) {
  if (session) await session.end();
  session = await desktop.start(args);
  page = new Window(session);
}

async function closeWindow() {
  await page.click("body", "关闭").catch(() => {}); // the window's own close button ends the process
  await session.end();
  session = null;
}

/** The lyric line shown as current, and the playback time it was read at. */
function currentLyric() {
  return page.eval(`() => ({
    line: $("[data-panel=lyrics] button[data-current]")?.textContent.trim() ?? null,
    time: MusicKit.getInstance().currentPlaybackTime,
  })`);
}

const hostCall = (name, args) => invoke(name, args, desktop.env);

before(async () => {
  services = await startFakeServices();
  bus = await startSessionBus();
  Object.assign(process.env, services.env, {
    FENWA_UPDATE_CHECK_DELAY_MS: "4000",
    DBUS_SESSION_BUS_ADDRESS: bus.address,
  });
  desktop = await startDesktop();
});
after(async () => {
  if (session) await session.end();
  await desktop?.stop();
  bus?.stop();
  await services?.close();
});

describe("Fenwa against the fake services", { timeout: 240000 }, () => {
  test("starts signed out, with the engine ready on the fake services", async () => {
    await open([]);
    await page.waitFor("the sign-in screen", `() => $named("body", "Enter Token Manually")`);
    // The stand-in SDK came from the fake origin and the engine reports the storefront.
    await page.waitFor("the engine", `() => typeof MusicKit !== "undefined" && document.body.textContent.includes("US")`);
    await closeWindow();
  });

  test("signs in through the fenwa: link it is started with", async () => {
    await open([SIGN_IN_LINK]);
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);
  });

  test("searches, opens an album and plays it audibly", async () => {
    await page.type("input[type=search]", "Harbour\uE007");
    await page.click("[data-panel=search]", "Harbour Lights");
    await page.waitForText("[data-panel=playlist-detail] [data-testid=detail-title]", "Harbour Lights");
    await page.click("[data-panel=playlist-detail]", "Play All");
    await page.waitForText(TITLE, "Morning Tide");
    await page.waitFor("playback to run", `() => MusicKit.getInstance().currentPlaybackTime > 0.5`, [], 30000);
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
        seen.add(line);
      }
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    assert.ok(seen.size >= 2, `the current line moved on (saw ${[...seen].join(" | ")})`);
    await page.screenshot(path.join(ARTEFACTS, "lyrics.png"));
    await page.click(BAR, "Lyrics"); // closes the lyrics again
  });

  test("skips to the next song through MPRIS", async () => {
    await promisify(execFile)(
      "dbus-send",
      ["--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.fenwa", "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Player.Next"],
      { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address } },
    );
    await page.waitForText(TITLE, "Salt and Glass");
  });

  test("likes the playing song into the local store", async () => {
    await page.click(BAR, "Favorite");
    await page.waitFor("the liked state", `(bar) => $named(bar, "Unfavorite")`, [BAR]);
    const end = Date.now() + 10000;
    let favorites;
    do {
      favorites = await hostCall("db_get_favorite_ids", {});
    } while (!favorites.value?.includes("1000000002") && Date.now() < end);
    assert.ok(favorites.value.includes("1000000002"), JSON.stringify(favorites));
  });

  test("blocks a song of the album", async () => {
    const row = `[data-panel=playlist-detail] [data-testid=track-row]`;
    await page.waitFor(
      "the block button of Lantern Street",
      `(row) => { const r = [...document.querySelectorAll(row)].find((el) => el.textContent.includes("Lantern Street"));
        const button = r && $named(r, "Block Track"); button?.click(); return !!button; }`,
      [row],
    );
    await page.click("[role=dialog]", "Block Track");
    await page.waitFor(
      "Lantern Street marked blocked",
      `(row) => [...document.querySelectorAll(row)].some((el) => el.textContent.includes("Lantern Street") && el.getAttribute("data-blocked") === "true")`,
      [row],
    );
    assert.ok((await hostCall("db_get_blacklist_ids", {})).value.includes("1000000003"));
  });

  test("lists the plays in the history", async () => {
    await page.click("body", "Recently Played");
    await page.waitForText("[data-panel=history] [data-testid=track-row]", "Salt and Glass");
    const history = await page.text("[data-panel=history]");
    assert.match(history, /Morning Tide/);
  });

  test("announces the fake feed's newer version", async () => {
    await page.waitForText("[data-testid=update-notice]", "v0.0.62");
    await page.screenshot(path.join(ARTEFACTS, "fenwa.png"));
  });

  test("restores the queue after the window is closed and started again", async () => {
    const playing = await page.text(TITLE);
    await new Promise((resolve) => setTimeout(resolve, 1500)); // the queue is saved after a short debounce
    await closeWindow();
    await open([]);
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);
    await page.waitForText(TITLE, playing);
    await page.click(BAR, "Playing Next");
    await page.waitFor("queued songs", `() => document.querySelectorAll("[data-testid=queue-upcoming] li").length > 0`);
    await closeWindow();
  });
});
