// The window backends the benchmark can drive. Each one starts the app signed
// in under a private display and answers { page, hostPid, startedAt, stop() }:
// `page` drives the window (e2e/window.mjs's interface: eval, waitFor, click,
// type), `hostPid` is the app's own process, whose tree holds its web view
// helpers, `startedAt` the time (epoch ms) the app was asked to start,
// `display` the X display the window is on.
// The window's size is the stored geometry the app restores at start, so both
// backends open at the same size the same way.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { findByExecutable } from "../procs.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

function backend(engine, description, defaultBinary, bare) {
  return {
    description,
    defaultBinary: path.join(root, defaultBinary),
    // The bare window of the engine (dev/bench/shell), built by run.sh: the floor.
    bare: path.join(root, bare),
    // The harness reads the engine and the binary from the environment when it loads: before it does.
    useEnvironment(binary) {
      process.env.FENWA_BINARY = binary;
      process.env.FENWA_WEB_ENGINE = engine;
    },
    async start({ binary, args, size, store }) {
      this.useEnvironment(binary);
      const { startDesktop } = await import("../../../host/tests/window/harness.mjs");
      const { Window } = await import("../../../e2e/window.mjs");
      const desktop = await startDesktop();
      mkdirSync(desktop.configDir, { recursive: true });
      writeFileSync(path.join(desktop.configDir, "config.json"), JSON.stringify({ ...size, x: 0, y: 0 }));
      // The UI's preferences live beside the window's geometry.
      if (store) writeFileSync(path.join(desktop.configDir, "app_store.json"), JSON.stringify(store));
      let session;
      try {
        const startedAt = Date.now();
        session = await desktop.start(args);
        const [hostPid] = findByExecutable(process.pid, binary);
        if (!hostPid) throw new Error(`no process of ${binary} found under this one`);
        return {
          page: new Window(session),
          hostPid,
          startedAt,
          display: desktop.env.DISPLAY,
          async stop() {
            await session.end();
            await desktop.stop();
          },
        };
      } catch (error) {
        await session?.end();
        await desktop.stop();
        throw error;
      }
    },
  };
}

export const backends = {
  webkitgtk: backend("webkitgtk", "WebKitGTK: the fenwa binary through WebKitWebDriver under Xvfb", "build/host/fenwa", "build/bare_window"),
  chromium: backend(
    "chromium",
    "Qt WebEngine: the fenwa-chromium binary through its remote debugging under Xvfb",
    "build/host/fenwa-chromium",
    "build/bare_window_qt",
  ),
};
