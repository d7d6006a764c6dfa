// Page helpers for driving the real window through WebKitWebDriver: scripts
// run in the page with arguments, waiting for a condition, finding controls
// by their accessible name, typing with real key events, dragging with the
// mouse, screenshots.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// In-page helpers, put in front of every script: `$(selector)` and
// `$named(scope, name)`, a control whose aria-label or text is `name`.
const PRELUDE = `
  const $ = (selector) => document.querySelector(selector);
  const $named = (scope, name) => {
    const root = typeof scope === "string" ? document.querySelector(scope) : scope;
    if (!root) return null;
    const named = [...root.querySelectorAll("button, [role=button], a")].filter(
      (el) => (el.getAttribute("aria-label") ?? el.textContent ?? "").trim() === name);
    return named.at(-1) ?? null;
  };`;

export class Window {
  constructor(session) {
    this.session = session;
  }

  /** Runs `fn` (source of a function, may be async) in the page with `args`; answers its value. */
  async eval(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1]; ${PRELUDE}
      Promise.resolve().then(() => (${fn})(...Array.from(arguments).slice(0, -1)))
        .then((value) => done({ value: value ?? null }), (error) => done({ error: String(error) }));`;
    const answer = await this.session.call("POST", "/execute/async", { script, args });
    if (answer.error) throw new Error(answer.error);
    return answer.value;
  }

  /** Polls `fn` until it answers a truthy value, which it returns; fails naming `what`. */
  async waitFor(what, fn, args = [], timeoutMs = 45000) {
    const end = Date.now() + timeoutMs;
    let last;
    for (;;) {
      try {
        last = await this.eval(fn, ...args);
        if (last) return last;
      } catch (error) {
        last = error.message;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
      await sleep(150);
    }
  }

  /** Waits for the control named `name` inside `scope` (a selector) and clicks it. */
  click(scope, name) {
    return this.waitFor(`"${name}" in ${scope}`, `(scope, name) => { const el = $named(scope, name); el?.click(); return !!el; }`, [
      scope,
      name,
    ]);
  }

  waitForText(selector, expected, timeoutMs) {
    return this.waitFor(`${selector} to read ${expected}`, `(selector, expected) => $(selector)?.textContent.includes(expected)`, [selector, expected], timeoutMs);
  }

  /** Waits for the element matching `selector` and types `text` into it with real key events. */
  async type(selector, text) {
    await this.waitFor(`${selector} to appear`, `(selector) => !!$(selector)`, [selector]);
    const found = await this.session.call("POST", "/element", { using: "css selector", value: selector });
    const id = Object.values(found)[0];
    await this.session.call("POST", `/element/${id}/clear`, {});
    await this.session.call("POST", `/element/${id}/value`, { text });
  }

  /** Drags with the mouse from one point of the viewport to another, in small steps. */
  async drag(from, to) {
    const moves = [
      { type: "pointerMove", duration: 0, x: Math.round(from.x), y: Math.round(from.y), origin: "viewport" },
      { type: "pointerDown", button: 0 },
      { type: "pointerMove", duration: 100, x: Math.round(from.x), y: Math.round(from.y + 10), origin: "viewport" },
      { type: "pointerMove", duration: 300, x: Math.round(to.x), y: Math.round(to.y), origin: "viewport" },
      { type: "pointerUp", button: 0 },
    ];
    await this.session.call("POST", "/actions", { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: moves }] });
    await this.session.call("DELETE", "/actions");
  }

  /**
   * Saves a screenshot of the window as PNG at `file`, once the page has drawn
   * two frames since the call: WebKit may hold frames back for a while, and a
   * snapshot before that shows layers as they were drawn last. A session whose
   * capture draws a frame of its own (`drawsOnCapture`) needs no wait.
   */
  async screenshot(file) {
    if (!this.session.drawsOnCapture) await this.waitFor(
      "the page to draw",
      `() => new Promise((drawn) => {
        requestAnimationFrame(() => requestAnimationFrame(() => drawn(true)));
        setTimeout(() => drawn(false), 2000);
      })`,
    );
    const png = await this.session.call("GET", "/screenshot");
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, Buffer.from(png, "base64"));
  }
}

/** One window of the app at a time on `desktop`: opening one ends the one before. */
export class WindowSlot {
  constructor(desktop) {
    this.desktop = desktop;
    this.session = null;
  }

  /** Starts the app with `args`; answers its page. */
  async open(args) {
    await this.end();
    this.session = await this.desktop.start(args);
    return new Window(this.session);
  }

  async end() {
    if (this.session) await this.session.end();
    this.session = null;
  }
}

/**
 * Searches for `text` from the header's field, emptied first through the page
 * (WebKitWebDriver's clear leaves a field that React keeps).
 */
export async function searchFor(page, text) {
  await page.eval(`() => {
    const input = $("input[type=search]");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
    input.dispatchEvent(new Event("input", { bubbles: true }));
  }`);
  await page.type("input[type=search]", `${text}\uE007`);
}

/** Plays the album "Harbour Lights" from its first song, waiting until the music runs. */
export function playHarbourLights(page) {
  return playAlbum(page, "Harbour Lights", "Morning Tide");
}

/** Finds the album named `album` through the search, plays it all and waits until `firstSong` plays. */
export async function playAlbum(page, album, firstSong) {
  await page.type("input[type=search]", `${album}\uE007`);
  await page.click("[data-panel=search]", album);
  await page.waitForText("[data-panel=playlist-detail] [data-testid=detail-title]", album);
  await page.click("[data-panel=playlist-detail]", "Play All");
  await page.waitForText("[data-testid=player-title]", firstSong);
  await page.waitFor("playback to run", `() => MusicKit.getInstance().currentPlaybackTime > 0.5`, [], 30000);
}
