// The real window: embedded page, bridge, events, deep links, single
// instance, key-value store and navigation policy.
import assert from "node:assert/strict";
import { readFileSync, statSync, writeFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { chromium, startDesktop, waitUntil } from "./harness.mjs";
import { connectX11 } from "./x11.mjs";

let desktop;
before(async () => {
  desktop = await startDesktop();
});
after(async () => {
  await desktop?.stop();
});

describe("main window", { timeout: 120000 }, () => {
  test("shows the embedded entry page with the bridge and its policy", async () => {
    await desktop.with([], async (session) => {
      assert.equal(await session.url(), "app://localhost/index.html");
      assert.equal(await session.title(), "Fenwa");
      // XMLHttpRequest: this Qt WebEngine gives its app scheme no fetch().
      const page = await session.run(`async () => {
        const get = (path) => new Promise((resolve) => {
          const request = new XMLHttpRequest();
          request.open("GET", path);
          request.onload = () => resolve(request);
          request.onerror = () => resolve(null);
          request.send();
        });
        const entry = await get("/index.html");
        const missing = await get("/assets/none.js");
        return {
          visible: document.visibilityState,
          secure: window.isSecureContext,
          keys: Object.keys(window.__FENWA__),
          frozen: Object.isFrozen(window.__FENWA__),
          platform: window.__FENWA__.platform,
          // WebKitGTK sends it as a header; this Qt WebEngine cannot, so the page carries it.
          policy: entry.getResponseHeader("content-security-policy") ??
            document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content,
          missing: missing ? missing.status : "failed",
        };
      }`);
      assert.equal(page.error, undefined);
      assert.deepEqual(page.value.keys, ["invoke", "listen", "settings", "platform"]);
      assert.equal(page.value.visible, "visible");
      assert.equal(page.value.secure, true);
      assert.equal(page.value.frozen, true);
      assert.equal(page.value.platform, "linux");
      assert.match(page.value.policy, /default-src app:\/\/localhost;/);
      assert.match(page.value.policy, /script-src [^;]*'nonce-[A-Za-z0-9+/=]+'/);
      assert.match(page.value.policy, /media-src [^;]*blob:/);
      // This Qt WebEngine cannot answer with a status: the request fails.
      assert.equal(page.value.missing, chromium ? "failed" : 404);
    });
  });

  test("invoke answers, and reports argument and unknown-command errors as strings", async () => {
    await desktop.with([], async (session) => {
      assert.deepEqual(await session.invoke("shell_window_is_maximized", {}), { value: false });
      assert.deepEqual(await session.invoke("shell_store_load", {}), {
        error: "invalid args `path` for command `shell_store_load`: command shell_store_load missing required key path",
        type: "string",
      });
      assert.deepEqual(await session.invoke("db_get_trakcs", {}), {
        error: "Command db_get_trakcs not found",
        type: "string",
      });
    });
  });

  test("a call over the 64 MiB cap is refused with the same text on either engine, and the window keeps answering", async () => {
    await desktop.with([], async (session) => {
      assert.deepEqual(
        await session.run(`() => window.__FENWA__.invoke("db_set_sync_meta", { key: "k", value: "a".repeat(64 * 1024 * 1024) }).then(
          () => "answered", (error) => ({ error, type: typeof error }))`),
        { value: { error: "调用数据超过 64 MiB，未发送 (the call is larger than 64 MiB and was not sent)", type: "string" } },
      );
      assert.deepEqual(await session.invoke("shell_window_is_maximized", {}), { value: false });
    });
  });

  // WebKit's message handler, which a frame of the page is given; the Chromium channel's callers: "bridge callers".
  test("a frame's malformed, mistyped or wrong-token messages are dropped and the window keeps answering", { skip: chromium && "WebKit's message handler" }, async () => {
    await desktop.with([], async (session) => {
      const posted = await session.run(`async () => {
        const frame = document.createElement("iframe");
        frame.srcdoc = "<p>frame</p>";
        document.body.append(frame);
        await new Promise((resolve) => frame.addEventListener("load", resolve, { once: true }));
        const handler = frame.contentWindow.webkit.messageHandlers.fenwa;
        const seen = [];
        window.__FENWA__.listen("probe", (payload) => seen.push(payload));
        const messages = [
          '{"token":0,"name":"x"}',
          '{"token":"wrong","name":"automation_emit","args":{"event":"probe","payload":1}}',
          '{"name":"automation_emit","args":{"event":"probe","payload":2}}',
          "not json",
          "[1,2]",
          "[".repeat(100000),
          42,
          { token: 0 },
        ];
        const settled = (promise) =>
          Promise.race([
            promise.then((answer) => (answer === undefined ? "dropped" : "answered " + answer), () => "refused"),
            new Promise((resolve) => setTimeout(() => resolve("silent"), 300)),
          ]);
        const outcomes = [];
        for (const message of messages) {
          let outcome;
          try { outcome = await settled(handler.postMessage(message)); } catch { outcome = "threw"; }
          outcomes.push(outcome);
        }
        await new Promise((resolve) => setTimeout(resolve, 300));
        return { outcomes, seen };
      }`);
      assert.equal(posted.error, undefined);
      for (const outcome of posted.value.outcomes) assert.ok(!outcome.startsWith("answered"), `a bad message got an answer: ${outcome}`);
      assert.deepEqual(posted.value.seen, [], "a message without the page's token runs no command");
      assert.deepEqual(await session.invoke("shell_window_is_maximized", {}), { value: false });
    });
  });

  test("an async command overlaps main commands; an event reaches the page until unlistened", async () => {
    await desktop.with([], async (session) => {
      const seen = await session.run(`() => new Promise((resolve) => {
        const seen = [];
        const host = window.__FENWA__;
        const unlisten = host.listen("test-event", (payload) => seen.push(["event", payload]));
        host.invoke("automation_sleep", { ms: 400 }).then((value) => { seen.push(["async", value]); resolve(seen); });
        host.invoke("shell_window_is_maximized").then((value) => seen.push(["main", value]));
        host.invoke("automation_emit", { event: "test-event", payload: { n: 1 } }).then(() => {
          setTimeout(() => { unlisten(); host.invoke("automation_emit", { event: "test-event", payload: 2 }); }, 100);
        });
      })`);
      const answers = seen.value.filter(([kind]) => kind !== "event").map(([kind]) => kind);
      assert.deepEqual(answers, ["main", "async"], "the main command answers while the async one runs");
      assert.deepEqual(seen.value.filter(([kind]) => kind === "event"), [["event", { n: 1 }]]);
      assert.deepEqual(seen.value.at(-1), ["async", 400]);
    });
  });

  test("the page is hidden while its window is minimised, unmapped or covered whole, and visible again after", async () => {
    const x11 = await connectX11(desktop.env.DISPLAY);
    try {
      await desktop.with([], async (session) => {
        const state = async () => (await session.run(`() => document.visibilityState`)).value;
        const becomes = async (wanted, when) => assert.ok(await waitUntil(async () => (await state()) === wanted), `${wanted} ${when}`);
        await becomes("visible", "at the start");
        // Without a window manager on the test display, WebKitGTK's window is never minimised (Qt's says it is).
        if (chromium) {
          assert.deepEqual(await session.invoke("shell_window_minimize", {}), { value: null });
          await becomes("hidden", "once minimised");
          assert.deepEqual(await session.invoke("shell_window_show", {}), { value: null });
          await becomes("visible", "once shown");
        }

        const window = await x11.windowNamed("Fenwa");
        assert.ok(window, "the window is on the display");
        await x11.unmap(window);
        await becomes("hidden", "once unmapped");
        await x11.map(window);
        await becomes("visible", "once mapped again");
        const uncover = await x11.cover();
        await becomes("hidden", "under a window over the whole screen");
        await uncover();
        await becomes("visible", "once uncovered");
      });
    } finally {
      x11.close();
    }
  });

  test("a navigation to another origin is refused", async () => {
    let hits = 0;
    const server = http.createServer((_, response) => {
      hits += 1;
      response.end("<title>elsewhere</title>");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      await desktop.with([], async (session) => {
        await session.run(`() => { window.stillHere = true; }`);
        await session.run(`() => { location.href = "http://127.0.0.1:${server.address().port}/"; }`);
        await waitUntil(() => hits > 0, 3000);
        await new Promise((resolve) => setTimeout(resolve, 300));
        assert.equal(await session.url(), "app://localhost/index.html");
        assert.deepEqual(await session.run(`() => window.stillHere === true && typeof window.__FENWA__`), {
          value: "object",
        });
      });
    } finally {
      server.close();
    }
  });
});

// Taps the engine's own channel under the page's bridge: records what the
// bridge sends (WebKit: the call text; Qt: the web channel's message carrying
// it) and can send a call the same way, with any token.
const TAP = `() => {
  const sent = [];
  const handler = window.webkit?.messageHandlers?.fenwa;
  const transport = window.qt?.webChannelTransport;
  const original = handler ? handler.postMessage.bind(handler) : transport.send.bind(transport);
  (handler ?? transport)[handler ? "postMessage" : "send"] = (text) => { sent.push(text); return original(text); };
  const callOf = (raw) => { const outer = JSON.parse(raw); return outer.type === 6 ? JSON.parse(outer.args[1]) : outer; };
  const withCall = (raw, call) => {
    const outer = JSON.parse(raw);
    if (outer.type !== 6) return JSON.stringify(call);
    outer.args[1] = JSON.stringify(call);
    outer.id = 1e6;
    return JSON.stringify(outer);
  };
  window.__tap = {
    recorded: () => sent.find((raw) => { try { return typeof callOf(raw).token === "string"; } catch { return false; } }),
    // Asks the host to emit "probe" with \`payload\`, over the path \`raw\` took, with \`token\`.
    probe: (raw, token, payload) => {
      const text = withCall(raw, { token, name: "automation_emit", args: { event: "probe", payload } });
      Promise.resolve(original(text)).catch(() => null);
    },
    tokenOf: (raw) => callOf(raw).token,
  };
}`;

describe("bridge callers", { timeout: 120000 }, () => {
  test("a stale token and a page of another origin cannot call a command", async () => {
    let stale;
    await desktop.with([], async (session) => {
      await session.run(TAP);
      await session.invoke("shell_window_is_maximized", {});
      stale = (await session.run(`() => window.__tap.recorded()`)).value;
    });
    assert.equal(typeof stale, "string");
    await desktop.with([], async (session) => {
      await session.run(TAP);
      await session.invoke("shell_window_is_maximized", {});
      const seen = await session.run(`async () => {
        const tap = window.__tap;
        const current = tap.recorded();
        const stale = ${JSON.stringify(stale)};
        const heard = [];
        window.__FENWA__.listen("probe", (payload) => heard.push(payload));
        tap.probe(stale, tap.tokenOf(stale), "stale token");
        tap.probe(stale, "", "no token");
        // A frame of an opaque origin: it looks for the bridge and sends a call over any channel it is given.
        const frameScript = \`
          const found = { own: typeof window.__FENWA__, parent: (() => { try { return typeof parent.__FENWA__; } catch { return "refused"; } })() };
          const call = JSON.stringify({ token: "", name: "automation_emit", args: { event: "probe", payload: "foreign page" } });
          try { window.webkit?.messageHandlers?.fenwa?.postMessage(call).catch(() => {}); } catch {}
          try { window.qt?.webChannelTransport?.send(JSON.stringify({ type: 6, object: "fenwa", method: "call", args: [1, call], id: 1 })); } catch {}
          parent.postMessage(found, "*");\`;
        const frame = document.createElement("iframe");
        frame.sandbox = "allow-scripts";
        frame.srcdoc = "<script nonce='" + document.querySelector("script[nonce]").nonce + "'>" + frameScript + "</" + "script>";
        const framed = new Promise((resolve) => addEventListener("message", (event) => resolve(event.data), { once: true }));
        document.body.append(frame);
        const found = await Promise.race([framed, new Promise((resolve) => setTimeout(() => resolve("no answer"), 5000))]);
        // The same path with this start's token does reach the host.
        tap.probe(current, tap.tokenOf(current), "current token");
        await new Promise((resolve) => setTimeout(resolve, 1500));
        return { heard, found, renewed: tap.tokenOf(current) !== tap.tokenOf(stale) };
      }`);
      assert.deepEqual(seen.value, {
        heard: ["current token"],
        found: { own: "undefined", parent: "refused" },
        renewed: true,
      });
    });
  });
});

describe("deep links", { timeout: 120000 }, () => {
  test("one fenwa: URL is the start-up deep link; anything else is none", async () => {
    const link = "fenwa://auth?token=abc123";
    await desktop.with([link], async (session) => {
      assert.deepEqual(await session.invoke("shell_deep_link_get_current"), { value: [link] });
    });
    for (const args of [[link, "--extra"], ["https://example.com/?token=abc"], ["not a url"]]) {
      await desktop.with(args, async (session) => {
        assert.deepEqual(await session.invoke("shell_deep_link_get_current"), { value: null }, args.join(" "));
      });
    }
  });
});

describe("key-value store", { timeout: 60000 }, () => {
  test("app_store.json never holds a credential in readable form", async () => {
    const secrets = { developerToken: "dev-token-SECRET-1", musicUserToken: "user-token-SECRET-2" };
    const store = { path: "app_store.json" };
    await desktop.with([], async (session) => {
      assert.deepEqual(await session.invoke("shell_store_load", store), { value: null });
      for (const [key, value] of [...Object.entries(secrets), ["app_theme_mode", "light"]]) {
        assert.deepEqual(await session.invoke("shell_store_set", { ...store, key, value }), { value: null });
      }
      assert.deepEqual(await session.invoke("shell_store_save", store), { value: null });
    });

    const text = readFileSync(path.join(desktop.configDir, "app_store.json"), "utf8");
    for (const secret of Object.values(secrets)) assert.equal(text.includes(secret), false);
    const saved = JSON.parse(text);
    assert.equal(saved.app_theme_mode, "light");
    assert.match(saved.developerToken, /^fenwa-protected:v1:/);
    assert.equal(statSync(path.join(desktop.dataDir, "credential.key")).mode & 0o777, 0o600);

    await desktop.with([], async (session) => {
      await session.invoke("shell_store_load", store);
      const { value: entries } = await session.invoke("shell_store_entries", store);
      assert.deepEqual(Object.fromEntries(entries), { ...secrets, app_theme_mode: "light" });
    });
  });
});

describe("single instance", { timeout: 60000 }, () => {
  test("a second start ends the running copy", async () => {
    const first = await desktop.start();
    let second;
    try {
      assert.equal(await first.title(), "Fenwa");
      second = desktop.launch();
      const firstGone = await waitUntil(() => first.title().then(() => false, () => true), 8000);
      assert.equal(firstGone, true);
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(second.exitCode, null, "the new copy keeps running");
    } finally {
      await first.end();
      second?.kill();
    }
  });
});

describe("window geometry", { timeout: 90000, skip: chromium && "no window rectangle over the remote debugging protocol" }, () => {
  test("size and position survive a restart; a saved size below the minimum opens at the minimum; a place off every screen is pulled back onto one", async () => {
    const config = path.join(desktop.configDir, "config.json");
    await desktop.with([], async (session) => {
      await session.setRect({ x: 70, y: 40, width: 1400, height: 900 });
      const saved = await waitUntil(() => {
        try {
          const { width, height, x, y } = JSON.parse(readFileSync(config, "utf8"));
          return width === 1400 && height === 900 && x === 70 && y === 40;
        } catch {
          return false;
        }
      });
      assert.equal(saved, true);
    });
    await desktop.with([], async (session) => {
      assert.deepEqual(await session.rect(), { x: 70, y: 40, width: 1400, height: 900 });
    });
    const stored = JSON.parse(readFileSync(config, "utf8"));
    writeFileSync(config, JSON.stringify({ ...stored, width: 1000, height: 700 }));
    await desktop.with([], async (session) => {
      const { width, height } = await session.rect();
      assert.deepEqual({ width, height }, { width: 1280, height: 860 });
    });
    // A place on a screen that is gone (the test display is 1920x1080): the window comes back onto this one.
    writeFileSync(config, JSON.stringify({ ...stored, x: 5000, y: 3000 }));
    await desktop.with([], async (session) => {
      const { x, y, width, height } = await session.rect();
      assert.ok(x >= 0 && y >= 0 && x + width <= 1920 && y + height <= 1080, `at ${x},${y} (${width}x${height})`);
    });
  });
});
