// The tray icon of the real window: a tray host on the session bus
// (fenwa_tray_watcher) takes the item, its menu is read and clicked over
// D-Bus with gdbus as a tray host would, and with "close to tray" on the
// window's close button hides the window while Fenwa runs on.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, describe, test } from "node:test";

import { binary, startDesktop, waitUntil } from "./harness.mjs";

const run = promisify(execFile);
const watcherBinary = path.join(path.dirname(binary), "tests", "fenwa_tray_watcher");

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

// Starts the tray host; `registered` holds the services of the items it took.
async function startWatcher() {
  const child = spawn(watcherBinary, [], { env: desktop.env, stdio: ["ignore", "pipe", "inherit"] });
  const registered = [];
  let ready = false;
  let buffer = "";
  child.stdout.on("data", (chunk) => {
    buffer += chunk;
    for (let end = buffer.indexOf("\n"); end >= 0; end = buffer.indexOf("\n")) {
      const line = buffer.slice(0, end);
      buffer = buffer.slice(end + 1);
      if (line === "ready") ready = true;
      else registered.push(line);
    }
  });
  assert.ok(await waitUntil(() => ready), "the tray host owns its name");
  return {
    registered,
    stop: () =>
      new Promise((resolve) => {
        child.once("exit", resolve);
        child.kill("SIGTERM");
      }),
  };
}

// A method of the item's menu, called with gdbus as a tray host calls it; answers gdbus's printout.
async function menu(service, method, ...args) {
  const { stdout } = await run(
    "gdbus",
    ["call", "--session", "--dest", service, "--object-path", "/MenuBar", "--method", `com.canonical.dbusmenu.${method}`, "--", ...args],
    { env: desktop.env },
  );
  return stdout.trim();
}

const settings = async (session) => (await session.invoke("desktop_settings_get", {})).value;
const visibility = async (session) => (await session.run(`() => document.visibilityState`)).value;

describe("tray icon", { timeout: 120000 }, () => {
  test("with close to tray on, the close button hides the window into the tray; the tray's menu shows it and quits", async () => {
    const watcher = await startWatcher();
    try {
      await desktop.with([], async (session) => {
        assert.ok(await waitUntil(() => watcher.registered.length === 1, 15000), "the item is registered");
        const item = watcher.registered[0];
        assert.ok(await waitUntil(async () => (await settings(session)).trayAvailable === true));
        assert.deepEqual(await session.invoke("update_ui_language", { language: "en" }), { value: null });

        const layout = await menu(item, "GetLayout", "0", "-1", "[]");
        for (const label of ["'Play'", "'Previous'", "'Next'", "'Hide Window'", "'Quit'"]) {
          assert.ok(layout.includes(label), `${label} in ${layout}`);
        }

        const turnedOn = await session.invoke("desktop_settings_set", { settings: { closeToTray: true } });
        assert.equal(turnedOn.value.closeToTray, true);
        await session.invoke("shell_window_close", {});
        assert.ok(await waitUntil(async () => (await visibility(session)) === "hidden"), "hidden, not closed");
        assert.ok((await menu(item, "GetLayout", "0", "-1", "[]")).includes("'Show Window'"));

        await menu(item, "Event", "4", "clicked", "<0>", "0");
        assert.ok(await waitUntil(async () => (await visibility(session)) === "visible"), "shown from the tray");

        await menu(item, "Event", "5", "clicked", "<0>", "0");
        assert.ok(await waitUntil(() => session.title().then(() => false, () => true), 8000), "quit ends Fenwa");
      });
    } finally {
      await watcher.stop();
    }
  });

  test("without a tray host the setting is unavailable and the close button ends Fenwa", async () => {
    await desktop.with([], async (session) => {
      const answer = await settings(session);
      assert.equal(answer.closeToTray, true, "still stored from before");
      assert.equal(answer.trayAvailable, false);
      await session.invoke("shell_window_close", {}).catch(() => {});
      assert.ok(await waitUntil(() => session.title().then(() => false, () => true), 8000), "closed");
    });
  });
});
