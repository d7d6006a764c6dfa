// The window backends the benchmark can drive. Each one starts the app signed
// in under a private display and answers { page, hostPid, stop() }: `page`
// drives the window (e2e/window.mjs's interface: eval, waitFor, click, type),
// `hostPid` is the app's own process, whose tree holds its web view helpers.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { findByExecutable } from "../procs.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

const webkitgtk = {
  description: "WebKitGTK: the fenwa binary through WebKitWebDriver under Xvfb",
  defaultBinary: path.join(root, "build/host/fenwa"),
  async start({ binary, args, size }) {
    // The harness reads the binary from the environment when it loads.
    process.env.FENWA_BINARY = binary;
    const { startDesktop } = await import("../../../host/tests/window/harness.mjs");
    const { Window } = await import("../../../e2e/window.mjs");
    const desktop = await startDesktop();
    let session;
    try {
      session = await desktop.start(args);
      await session.setRect(size);
      const [hostPid] = findByExecutable(process.pid, binary);
      if (!hostPid) throw new Error(`no process of ${binary} found under this one`);
      return {
        page: new Window(session),
        hostPid,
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

export const backends = { webkitgtk };
