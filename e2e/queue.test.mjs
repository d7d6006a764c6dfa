// Editing what plays next and the user's own playlists, in the real window
// against the fake services: Play Next from a song's menu, a row of the
// queue panel dragged with the mouse, and a new playlist made with a song.
// The cases build on each other, as one user's session would. The web view
// reports an English locale here, so the UI speaks English.
import assert from "node:assert/strict";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { startFakeServices } from "../dev/fake-services/server.mjs";
import { startDesktop } from "../host/tests/window/harness.mjs";
import { playHarbourLights, searchFor, WindowSlot } from "./window.mjs";

const ARTEFACTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "test-results");
const BAR = "[data-testid=player-bar]";
const TITLE = "[data-testid=player-title]";
const UPCOMING = "[data-testid=queue-upcoming] li p:first-child";
const SEARCH_ROWS = "[data-panel=search] [data-testid=track-row]";

let services;
let desktop;
let windows;
let page;

/** The titles of the queue panel's Up Next rows (the panel is open). */
function upcomingTitles() {
  return page.eval(`(rows) => [...document.querySelectorAll(rows)].map((p) => p.textContent.trim())`, UPCOMING);
}

/** Opens the song menu of the search result titled `title` with its "⋯" button and chooses `entry`. */
async function chooseFromSongMenu(title, entry) {
  await page.waitFor(
    `the menu of ${title}`,
    `(rows, title) => { const row = [...document.querySelectorAll(rows)].find((el) => el.textContent.includes(title));
      const more = row && $named(row, "More"); more?.click(); return !!more && !!$("[role=menu]"); }`,
    [SEARCH_ROWS, title],
  );
  await page.click("[role=menu]", entry);
}

/** Next in the player bar, then waits for `title` to play, and pauses it. */
async function nextPlays(title) {
  await page.click(BAR, "Next");
  await page.waitForText(TITLE, title);
  await page.waitFor(`${title} to play`, `() => MusicKit.getInstance().nowPlayingItem?.attributes?.name === ${JSON.stringify(title)}`);
  await page.click(BAR, "Pause");
  await page.waitFor("the play button", `(bar) => $named(bar, "Play")`, [BAR]);
}

before(async () => {
  services = await startFakeServices({ tokenService: true });
  Object.assign(process.env, services.env);
  desktop = await startDesktop();
  windows = new WindowSlot(desktop);
});
after(async () => {
  await windows?.end();
  await desktop?.stop();
  await services?.close();
});

describe("the queue and playlists of one's own", { timeout: 600000 }, () => {
  test("signs in with a token and plays an album, paused at once", async () => {
    page = await windows.open([]);
    await page.click("body", "Enter Token Manually");
    await page.type("input[placeholder='Paste Music User Token...']", "fake-music-user-token");
    await page.click("body", "Apply Token & Sign In");
    await page.waitFor("the main layout", `() => $("[data-testid=app-header]")`);
    await playHarbourLights(page);
    // The songs are short: paused, none can end under the next steps.
    await page.click(BAR, "Pause");
  });

  test("Play Next from a song's menu puts it first in Up Next, and Next plays it", async () => {
    await searchFor(page, "Copper");
    await chooseFromSongMenu("Copper Wire", "Play Next");
    await page.waitForText("[data-kind=success]", "Playing next: Copper Wire");
    await page.click(BAR, "Playing Next");
    await page.waitFor("Copper Wire first in Up Next", `(rows) => $(rows)?.textContent.trim() === "Copper Wire"`, [UPCOMING]);
    assert.deepEqual(await upcomingTitles(), ["Copper Wire", "Salt and Glass", "Lantern Street", "Northbound"]);
    await nextPlays("Copper Wire");
  });

  test("dragging the last Up Next row to the top with the mouse changes what Next plays", async () => {
    await page.waitFor("Up Next after Copper Wire", `(rows) => document.querySelectorAll(rows).length === 3`, [UPCOMING]);
    const rows = await page.eval(`() => [...document.querySelectorAll("[data-testid=queue-upcoming] > li")].map((li) => {
      const box = li.getBoundingClientRect();
      return { x: box.left + box.width / 3, y: box.top + box.height / 2, top: box.top };
    })`);
    await page.drag(rows[2], { x: rows[0].x, y: rows[0].top + 3 });
    await page.waitFor("Northbound first in Up Next", `(rows) => $(rows)?.textContent.trim() === "Northbound"`, [UPCOMING]);
    assert.deepEqual(await upcomingTitles(), ["Northbound", "Salt and Glass", "Lantern Street"]);
    // The drag selected no text, and its release played nothing.
    assert.equal(await page.eval(`() => getSelection().toString()`), "");
    assert.equal(await page.eval(`(t) => $(t).textContent.trim()`, TITLE), "Copper Wire");
    await page.screenshot(path.join(ARTEFACTS, "queue-reordered.png"));
    await nextPlays("Northbound");
    await page.click(BAR, "Playing Next");
  });

  test("a new playlist made from a song's menu holds the song, in the playlists view", async () => {
    await chooseFromSongMenu("Copper Wire", "Add to Playlist…");
    await page.click("[role=dialog]", "New Playlist…");
    await page.type("[role=dialog] input", "Night Drive");
    await page.click("[role=dialog]", "Create");
    await page.waitForText("[data-kind=success]", "Playlist created: Night Drive");
    await page.waitFor("the dialog to close", `() => !$("[role=dialog]")`);
    await page.click("[data-testid=app-header]", "Playlists");
    await page.click("[data-panel=playlists]", "Night Drive");
    await page.waitForText("[data-panel=playlist-detail] [data-testid=detail-title]", "Night Drive");
    await page.waitForText("[data-panel=playlist-detail] [data-testid=track-row]", "Copper Wire");
  });
});
