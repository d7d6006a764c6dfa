// The whole application: the real fenwa with its embedded UI under a private
// Xvfb, pointed at the fake services, driven through WebKitWebDriver. The
// cases run in order and build on each other, as one user's session would:
// start, sign in by deep link, search and play, lyrics. The web view reports
// an English locale here, so the UI speaks English.
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { lyricsFor, LINE_SECONDS } from "../dev/fake-services/fixtures/lyrics.mjs";
import { startFakeServices } from "../dev/fake-services/server.mjs";
import { startDesktop } from "../host/tests/window/harness.mjs";
import { Window } from "./window.mjs";

const ARTEFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "test-results");
const SIGN_IN_LINK = "fenwa://auth?token=fake-music-user-token";
const BAR = "[data-testid=player-bar]";

let services;
let desktop;
let session;
let page;

async function open(args) {
  if (session) await session.end();
  session = await desktop.start(args);
  page = new Window(session);
}

async function closeWindow() {
  // The window's own close button ends the process (the script may not hear back).
  await page.eval(`() => { $named("body", "关闭")?.click(); }`).catch(() => {});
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

before(async () => {
  services = await startFakeServices();
  Object.assign(process.env, services.env);
  desktop = await startDesktop();
});
after(async () => {
  if (session) await session.end();
  await desktop?.stop();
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
    await page.waitForText("[data-testid=player-title]", "Morning Tide");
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
        if (seen.size === 0) await page.screenshot(path.join(ARTEFACTS, "lyrics.png"));
        seen.add(line);
      }
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    assert.ok(seen.size >= 2, `the current line moved on (saw ${[...seen].join(" | ")})`);
    await closeWindow();
  });
});
