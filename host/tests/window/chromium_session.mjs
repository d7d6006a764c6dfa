// A window session on the Chromium backend (fenwa-chromium): the binary is
// started with --automation, which opens Chromium's remote debugging on
// 127.0.0.1 at FENWA_AUTOMATION_PORT, and the page is driven through it.
// Same calls as the WebDriver session of harness.mjs, including the few
// WebDriver routes the end-to-end page helpers use (`call`).
import { spawn } from "node:child_process";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The app page's debugging target, once the page has loaded.
async function appTarget(port, child, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (child.exitCode !== null || child.signalCode !== null) throw new Error(`fenwa-chromium ended (${child.exitCode ?? child.signalCode})`);
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
      const page = targets.find((target) => target.type === "page" && target.url.startsWith("app://"));
      if (page) return page;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error("fenwa-chromium: no app page to debug");
}

export class ChromiumSession {
  static async start(binary, args, env, port) {
    const child = spawn(binary, ["--automation", ...args], {
      env: { ...env, FENWA_AUTOMATION_PORT: String(port) },
      stdio: ["ignore", "ignore", "pipe"],
    });
    let log = "";
    child.stderr.on("data", (chunk) => (log += chunk));
    const target = await appTarget(port, child, 60000);
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    await new Promise((resolve, reject) => {
      socket.addEventListener("open", resolve, { once: true });
      socket.addEventListener("error", () => reject(new Error("debugging socket failed")), { once: true });
    });
    const session = new ChromiumSession(child, socket, () => log);
    session.port = port;
    // The target names the address being loaded while the window may still
    // show its first, empty document: wait for the app's page itself.
    const end = Date.now() + 60000;
    while (!(await session.evaluate(`location.origin === "app://localhost" && document.readyState === "complete"`).catch(() => false))) {
      if (session.gone) throw session.gone;
      if (Date.now() > end) throw new Error("fenwa-chromium: the app page did not load");
      await sleep(50);
    }
    return session;
  }

  // Chromium's screenshot draws a new frame itself (e2e/window.mjs).
  drawsOnCapture = true;

  constructor(child, socket, log) {
    this.child = child;
    this.log = log; // what the app wrote to its standard error so far
    this.socket = socket;
    this.next = 0;
    this.pending = new Map();
    // The app ended or the socket closed: every pending call fails, naming the end.
    const fail = () => {
      const why = new Error(`fenwa-chromium is gone (exit ${child.exitCode ?? child.signalCode}): ${log().slice(-2000)}`);
      for (const entry of this.pending.values()) entry.reject(why);
      this.pending.clear();
      this.gone = why;
    };
    socket.addEventListener("close", fail);
    child.once("exit", fail);
    socket.addEventListener("message", (message) => {
      const answer = JSON.parse(message.data);
      const entry = this.pending.get(answer.id);
      if (!entry) return;
      this.pending.delete(answer.id);
      if (answer.error) entry.reject(new Error(answer.error.message));
      else entry.resolve(answer.result);
    });
  }

  send(method, params) {
    if (this.gone) return Promise.reject(this.gone);
    const id = ++this.next;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(result.exceptionDetails.exception?.description ?? "script failed");
    return result.result.value;
  }

  /**
   * WebDriver's pointer actions as the mouse input of the page: moves to a
   * point of the viewport (a move with a duration in steps of 20 ms), presses
   * and releases of the left button, pauses.
   */
  async pointerActions(sources) {
    let x = 0;
    let y = 0;
    let buttons = 0;
    const mouse = (type, extra = {}) => this.send("Input.dispatchMouseEvent", { type, x, y, buttons, ...extra });
    for (const step of sources.flatMap((source) => (source.type === "pointer" ? source.actions : []))) {
      if (step.type === "pointerMove") {
        const steps = Math.max(1, Math.round((step.duration ?? 0) / 20));
        const [fromX, fromY] = [x, y];
        for (let i = 1; i <= steps; i += 1) {
          x = fromX + ((step.x - fromX) * i) / steps;
          y = fromY + ((step.y - fromY) * i) / steps;
          await mouse("mouseMoved", buttons ? { button: "left" } : {});
          if (steps > 1) await new Promise((resolve) => setTimeout(resolve, 20));
        }
      } else if (step.type === "pointerDown" || step.type === "pointerUp") {
        buttons = step.type === "pointerDown" ? 1 : 0;
        await mouse(step.type === "pointerDown" ? "mousePressed" : "mouseReleased", { button: "left", clickCount: 1 });
      } else if (step.type === "pause") {
        await new Promise((resolve) => setTimeout(resolve, step.duration ?? 0));
      }
    }
  }

  // The WebDriver routes e2e/window.mjs calls: an async script, typing into
  // one element (focused, emptied, then the text as input), pointer actions, a screenshot.
  async call(method, route, body) {
    const typing = /^\/element\/([^/]+)\/(clear|value)$/.exec(route);
    if (method === "POST" && route === "/execute/async") {
      // Elements come back as a mark, as WebDriver answers with a reference (their own properties do not serialise).
      return this.evaluate(`new Promise((done) => (function () { ${body.script}\n}).apply(null, [...${JSON.stringify(body.args)},
        (result) => done(JSON.parse(JSON.stringify(result ?? null, (key, value) => (value instanceof Node ? { element: true } : value))))]))`);
    }
    if (method === "POST" && route === "/element") return { element: encodeURIComponent(body.value) };
    if (method === "POST" && typing?.[2] === "clear") {
      await this.evaluate(`(() => { const el = document.querySelector(${JSON.stringify(decodeURIComponent(typing[1]))}); el.focus(); el.select?.(); })()`);
      return this.send("Input.dispatchKeyEvent", { type: "keyDown", key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 });
    }
    if (method === "POST" && typing) {
      // WebDriver's U+E007 is the Enter key; the rest is text.
      for (const [index, part] of body.text.split("\uE007").entries()) {
        if (index > 0) {
          const enter = { key: "Enter", code: "Enter", windowsVirtualKeyCode: 13 };
          await this.send("Input.dispatchKeyEvent", { type: "keyDown", text: "\r", ...enter });
          await this.send("Input.dispatchKeyEvent", { type: "keyUp", ...enter });
        }
        if (part) await this.send("Input.insertText", { text: part });
      }
      return null;
    }
    if (method === "POST" && route === "/actions") return this.pointerActions(body.actions);
    if (method === "DELETE" && route === "/actions") return null;
    if (method === "GET" && route === "/screenshot") return (await this.send("Page.captureScreenshot", { format: "png" })).data;
    throw new Error(`${method} ${route}: not a route of the Chromium session`);
  }

  url() {
    return this.evaluate("location.href");
  }
  title() {
    return this.evaluate("document.title");
  }
  // Runs `body` (a function source taking no arguments, may return a promise) in the page.
  run(body) {
    return this.evaluate(`Promise.resolve().then(${body}).then((value) => ({ value }), (error) => ({ error: String(error) }))`);
  }
  // Runs `body` as run() does, in the app's other window whose page address holds `part`; null while there is none.
  async runIn(part, body) {
    const targets = await (await fetch(`http://127.0.0.1:${this.port}/json`)).json();
    const target = targets.find((candidate) => candidate.type === "page" && candidate.url.startsWith("app://") && candidate.url.includes(part));
    if (!target) return null;
    const socket = new WebSocket(target.webSocketDebuggerUrl);
    try {
      await new Promise((resolve, reject) => {
        socket.addEventListener("open", resolve, { once: true });
        socket.addEventListener("error", () => reject(new Error("debugging socket failed")), { once: true });
      });
      const answer = new Promise((resolve) => socket.addEventListener("message", (message) => resolve(JSON.parse(message.data)), { once: true }));
      socket.send(JSON.stringify({
        id: 1,
        method: "Runtime.evaluate",
        params: {
          expression: `Promise.resolve().then(${body}).then((value) => ({ value }), (error) => ({ error: String(error) }))`,
          awaitPromise: true,
          returnByValue: true,
        },
      }));
      const { result } = await answer;
      return result.result.value;
    } finally {
      socket.close();
    }
  }
  // invoke(name, args) in the page: { value } or { error }.
  invoke(name, args) {
    return this.evaluate(`window.__FENWA__.invoke(${JSON.stringify(name)}, ${JSON.stringify(args)}).then(
      (value) => ({ value }), (error) => ({ error, type: typeof error }))`);
  }
  async end() {
    this.socket.close();
    // A copy ended by a signal (the next start's sweep) has no exit code, only the signal's name.
    if (this.child.exitCode !== null || this.child.signalCode !== null) return;
    const ended = new Promise((resolve) => this.child.once("exit", resolve));
    this.child.kill();
    await ended;
  }
}
