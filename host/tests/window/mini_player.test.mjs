// The mini player: a second window above the others with its own view of the
// page, the host's relay between it and the main page, its kept position,
// and closing it without ending the app.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { startDesktop, waitUntil } from "./harness.mjs";
import { connectX11 } from "./x11.mjs";

const TITLE = "Fenwa Mini Player";
const tide = {
  trackId: "1000000001", title: "Morning Tide", artist: "Mira Solen", album: "", artworkUrl: "",
  duration: 180, position: 12, canGoNext: true, canGoPrevious: true, volume: 1, isPlaying: true, at: Date.now(),
};

let desktop;
let x11;
before(async () => {
  desktop = await startDesktop();
  x11 = await connectX11(desktop.env.DISPLAY);
});
after(async () => {
  x11?.close();
  await desktop?.stop();
});

// The mini player's window once it is on the display.
async function miniWindow() {
  let window = null;
  assert.ok(await waitUntil(async () => (window = await x11.windowNamed(TITLE)) !== null, 30000), "the mini player's window");
  return window;
}

// Runs `body` in the mini player's page once it has loaded; answers its value.
async function inMiniPlayer(session, body) {
  let answer = null;
  const ran = await waitUntil(async () => {
    answer = await session.runIn("window=mini", `() => document.querySelector("[data-testid=mini-player]") ? (${body})() : null`).catch(() => null);
    return answer?.value !== undefined && answer.value !== null;
  }, 30000);
  assert.ok(ran, `the mini player's page: ${JSON.stringify(answer)}`);
  return answer.value;
}

const titleShown = () => `() => document.querySelector("[data-testid=mini-player-title]").textContent`;

describe("mini player", { timeout: 180000 }, () => {
  test("opens above the other windows, shows what the main page publishes and sends its presses to it", async () => {
    await desktop.with([], async (session) => {
      assert.deepEqual(await session.invoke("mini_player_open", {}), { value: null });
      const window = await miniWindow();
      assert.ok(await waitUntil(() => x11.isViewable(window)), "the mini player is shown");
      assert.ok(await x11.listsAtom(window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"), "it asks to stay above the others");

      // The main page's own publications may come in between: publish until the mini player shows this one.
      const shown = await waitUntil(async () => {
        await session.invoke("mini_player_publish", { state: tide });
        return (await inMiniPlayer(session, titleShown())) === "Morning Tide";
      }, 30000);
      assert.ok(shown, "the published song is shown");

      await session.run(`() => { window.presses = []; window.__FENWA__.listen("mini-player-action", (action) => window.presses.push(action)); }`);
      await inMiniPlayer(session, `() => {
        for (const name of ["Next", "Previous", "Pause", "下一曲", "上一曲", "暂停"]) document.querySelector(\`button[aria-label="\${name}"]\`)?.click();
        return true;
      }`);
      let presses;
      assert.ok(await waitUntil(async () => (presses = (await session.run(`() => window.presses`)).value).length === 3), JSON.stringify(presses));
      assert.deepEqual(presses, ["next", "previous", "toggle-play"]);
      assert.deepEqual(await session.invoke("mini_player_press", { action: "stop" }), {
        error: "未知的迷你播放器操作: stop",
        type: "string",
      });
    });
  });

  test("a double-click returns to the main window and hides the mini player; closing it leaves the app running", async () => {
    await desktop.with([], async (session) => {
      await session.invoke("mini_player_open", {});
      const window = await miniWindow();
      await inMiniPlayer(session, `() => {
        document.querySelector("[data-testid=mini-player-title]").dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
        return true;
      }`);
      assert.ok(await waitUntil(async () => !(await x11.isViewable(window))), "the mini player is hidden");
      assert.ok(await x11.isViewable(await x11.windowNamed("Fenwa")), "the main window is shown");

      // The main window's preferences reach the hidden mini player through the local storage the pages share.
      await session.run(`() => localStorage.setItem("app_language", "zh-Hans")`);
      await session.invoke("mini_player_open", {});
      assert.equal(await inMiniPlayer(session, `() => document.querySelector("[data-testid=mini-player]").title`), "双击返回主窗口");
      await session.invoke("mini_player_close", {});

      // Shown again, then closed as a window manager's close button would.
      await session.invoke("mini_player_open", {});
      assert.ok(await waitUntil(() => x11.isViewable(window)), "the mini player is shown again");
      await x11.askToClose(window);
      assert.ok(await waitUntil(async () => !(await x11.windowNamed(TITLE)) || !(await x11.isViewable(window))), "the mini player closed");
      assert.deepEqual(await session.invoke("shell_window_is_maximized", {}), { value: false }, "the main window still answers");
      await session.invoke("mini_player_open", {});
      assert.equal(await inMiniPlayer(session, `() => true`), true, "it opens again");
    });
  });

  test("it opens where it was last left, also after a restart", async () => {
    await desktop.with([], async (session) => {
      await session.invoke("mini_player_open", {});
      const window = await miniWindow();
      await waitUntil(() => x11.isViewable(window));
      await x11.move(window, 321, 123);
      assert.ok(await waitUntil(async () => {
        const at = await x11.position(window);
        return at.x === 321 && at.y === 123;
      }), "the mini player moved");
      await session.invoke("mini_player_close", {});
    });
    const kept = JSON.parse(readFileSync(path.join(desktop.configDir, "window_state.json"), "utf8"));
    assert.deepEqual(kept.miniPlayer, { x: 321, y: 123 });

    await desktop.with([], async (session) => {
      await session.invoke("mini_player_open", {});
      const window = await miniWindow();
      await waitUntil(() => x11.isViewable(window));
      assert.deepEqual(await x11.position(window), { x: 321, y: 123 });
    });
  });
});
