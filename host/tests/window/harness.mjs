// Drives the real `fenwa` binary under a private Xvfb and session bus through
// WebKitWebDriver, or with FENWA_WEB_ENGINE=chromium the fenwa-chromium
// binary through Chromium's remote debugging (chromium_session.mjs).
// The binary is FENWA_BINARY (default build/host/fenwa or
// build/host/fenwa-chromium); every start shares one
// temporary home (config, data and cache folders) so that restarts see what
// earlier starts saved.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";

import { ChromiumSession } from "./chromium_session.mjs";

export const chromium = process.env.FENWA_WEB_ENGINE === "chromium";
export const binary = path.resolve(
  process.env.FENWA_BINARY ?? (chromium ? "build/host/fenwa-chromium" : "build/host/fenwa"),
);
// WebKitGTK's own small browser: the "system browser" of the sign-in tests.
const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// SIGTERM to `child`, answered once it has exited.
function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  return exited;
}

// The processes whose environment names `home` as theirs: everything the tests started there,
// and whatever those started in turn.
function processesOf(home) {
  const mark = `\0HOME=${home}\0`;
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      if (`\0${readFileSync(`/proc/${entry}/environ`, "latin1")}`.includes(mark)) found.push(Number(entry));
    } catch {
      // gone already, or another user's
    }
  }
  return found;
}

// Waits up to 60 s for the processes of `home` to end by themselves, then kills what is left.
async function endProcessesOf(home) {
  for (let waited = 0; waited < 60000 && processesOf(home).length > 0; waited += 200) await sleep(200);
  for (let tries = 0; tries < 50; tries++) {
    const left = processesOf(home);
    if (left.length === 0) return;
    for (const pid of left) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended meanwhile
      }
    }
    await sleep(100);
  }
}

export async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    xvfb.once("exit", () => reject(new Error("Xvfb did not start")));
  });
  return { xvfb, display };
}

// A private session bus, so that nothing reaches the user's (or starts one);
// what it starts on demand (a keyring daemon, say) keeps its files in `home`.
async function startSessionBus(home) {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
    env: {
      ...process.env,
      HOME: home,
      XDG_CACHE_HOME: path.join(home, "cache"),
      XDG_DATA_HOME: path.join(home, "data"),
      XDG_CONFIG_HOME: path.join(home, "config"),
      XDG_RUNTIME_DIR: path.join(home, "runtime"),
    },
  });
  const address = await new Promise((resolve, reject) => {
    let text = "";
    bus.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    bus.once("exit", () => reject(new Error("dbus-daemon did not start")));
  });
  return { bus, address };
}

async function waitForStatus(base) {
  for (let i = 0; i < 100; i++) {
    try {
      const response = await fetch(`${base}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error("WebKitWebDriver did not start");
}

// The display and session bus of the CTest fixture (dev/tests/desktop.sh) that
// FENWA_TEST_DESKTOP names, else ones of this file's own, stopped with it.
async function displayAndBus(home) {
  if (process.env.FENWA_TEST_DESKTOP) {
    const { display, bus } = JSON.parse(readFileSync(process.env.FENWA_TEST_DESKTOP, "utf8"));
    return { display, address: bus, owned: [] };
  }
  const { xvfb, display } = await startXvfb();
  const { bus, address } = await startSessionBus(home);
  return { display, address, owned: [bus, xvfb] };
}

// One display, one WebDriver and one temporary home for a whole test file.
export async function startDesktop() {
  const home = mkdtempSync(path.join(os.tmpdir(), "fenwa-window-"));
  const runtimeDir = path.join(home, "runtime");
  mkdirSync(runtimeDir, { mode: 0o700 });
  const { display, address, owned } = await displayAndBus(home);
  const env = {
    ...process.env,
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: address,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, "config"),
    XDG_DATA_HOME: path.join(home, "data"),
    XDG_CACHE_HOME: path.join(home, "cache"),
    // The engines' runtime files (Qt's, the sound server client's) stay in the home too.
    XDG_RUNTIME_DIR: runtimeDir,
    ASAN_OPTIONS: "detect_leaks=0",
  };
  const port = await freePort();
  const driver = chromium ? null : spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  const base = `http://127.0.0.1:${port}`;
  if (driver) await waitForStatus(base);
  return {
    env,
    home,
    configDir: path.join(home, "config", "com.quelmint.fenwa"),
    dataDir: path.join(home, "data", "com.quelmint.fenwa"),
    // Starts fenwa with `args` (after --automation) and answers a session.
    async start(args = []) {
      if (chromium) return ChromiumSession.start(binary, args, env, await freePort());
      const created = await request(base, "POST", "/session", {
        capabilities: {
          alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } },
        },
      });
      return new Session(base, created.sessionId);
    },
    // Runs `body` with a fresh session, ending it whatever happens.
    async with(args, body) {
      const session = await this.start(args);
      try {
        return await body(session);
      } finally {
        await session.end();
      }
    },
    // Opens `url` in WebKit's MiniBrowser on the same display, through a
    // WebDriver of its own (one driver runs one session); answers its session,
    // whose end() also stops that driver.
    async browse(url) {
      const browserPort = await freePort();
      const browserDriver = spawn("WebKitWebDriver", [`--port=${browserPort}`], { env, stdio: "ignore" });
      const browserBase = `http://127.0.0.1:${browserPort}`;
      await waitForStatus(browserBase);
      const created = await request(browserBase, "POST", "/session", {
        capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] } } },
      });
      const session = new Session(browserBase, created.sessionId);
      const end = session.end.bind(session);
      session.end = async () => {
        await end();
        browserDriver.kill();
      };
      await session.call("POST", "/url", { url });
      return session;
    },
    // Starts fenwa without WebDriver, as a desktop launcher would.
    launch(args = []) {
      return spawn(binary, args, { env, stdio: "ignore" });
    },
    // Ends the driver and an own bus and display (SIGTERM, so the bus removes
    // its socket) and waits for each, then removes the home.
    async stop() {
      await Promise.all([driver, ...owned].filter(Boolean).map(stopProcess));
      // A web engine helper of a copy that just ended may go on writing its cache for some seconds on a
      // busy machine, and would make the folders again after a removal: the home goes once nothing
      // started with it is left.
      await endProcessesOf(home);
      rmSync(home, { recursive: true, force: true, maxRetries: 5 });
    },
  };
}

// Long enough for a sanitizer build on a busy machine; a hung driver or browser
// then fails the call by name instead of holding the whole suite.
const REQUEST_TIMEOUT_MS = 120000;

async function request(base, method, route, body) {
  const response = await fetch(base + route, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
  }).catch((error) => {
    throw new Error(`${method} ${route}: ${error.name === "TimeoutError" ? `no answer in ${REQUEST_TIMEOUT_MS / 1000} s` : error.message}`);
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${answer.value?.error} ${answer.value?.message}`);
  return answer.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }
  call(method, route, body) {
    return request(this.base, method, `/session/${this.id}${route}`, body);
  }
  url() {
    return this.call("GET", "/url");
  }
  title() {
    return this.call("GET", "/title");
  }
  rect() {
    return this.call("GET", "/window/rect");
  }
  setRect(rect) {
    return this.call("POST", "/window/rect", rect);
  }
  // Runs `body` (a function source taking no arguments, may return a promise) in the page.
  run(body) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(${body}).then((value) => done({ value }), (error) => done({ error: String(error) }));`;
    return this.call("POST", "/execute/async", { script, args: [] });
  }
  // Runs `body` as run() does, in the app's other window whose page address holds `part`; null while there is none.
  async runIn(part, body) {
    const own = await this.call("GET", "/window");
    try {
      for (const handle of await this.call("GET", "/window/handles")) {
        if (handle === own) continue;
        await this.call("POST", "/window", { handle });
        if ((await this.url()).includes(part)) return await this.run(body);
      }
      return null;
    } finally {
      await this.call("POST", "/window", { handle: own });
    }
  }
  // invoke(name, args) in the page: { value } or { error }.
  async invoke(name, args) {
    const script = `const done = arguments[arguments.length - 1];
      window.__FENWA__.invoke(arguments[0], arguments[1]).then(
        (value) => done({ value }), (error) => done({ error, type: typeof error }));`;
    return this.call("POST", "/execute/async", { script, args: [name, args] });
  }
  async end() {
    try {
      await this.call("DELETE", "");
    } catch {
      // closing the window ends the process before WebDriver hears back
    }
  }
}

export async function waitUntil(check, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return true;
    if (Date.now() > end) return false;
    await sleep(50);
  }
}
