// Scrobbling end to end: the accounts connected through the real binary's
// commands against the fake ListenBrainz and Last.fm (token check, web
// authorisation, signed calls), then 100 plays sent through the host's
// scrobbler while it is killed with SIGKILL in the middle: after a restart
// every play is at both services once.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { scrobblingState } from "../dev/fake-services/routes/scrobbling.mjs";
import { startFakeServices } from "../dev/fake-services/server.mjs";
import { binary, invoke, temporaryHome } from "./fenwa.mjs";

const soak = path.join(path.dirname(binary), "tests", "fenwa_scrobble_soak");
const PLAYS = 100;

let services;
let home;
let env;

before(async () => {
  services = await startFakeServices();
  home = temporaryHome();
  // No Secret Service: the credentials are protected with the home's own key file.
  env = { ...home.env, ...services.env, DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/bus" };
});
after(async () => {
  home?.remove();
  await services?.close();
});

/** Runs the soak tool for plays FROM.. (COUNT of them); `killAfter`: SIGKILL once that many were played. */
function runSoak(from, count, killAfter) {
  return new Promise((resolve, reject) => {
    const child = spawn(soak, [String(from), String(count)], {
      env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0", ...env },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let last = from - 1;
    let drained = false;
    let err = "";
    let buffer = "";
    child.stdout.on("data", (chunk) => {
      buffer += chunk;
      for (let end = buffer.indexOf("\n"); end >= 0; end = buffer.indexOf("\n")) {
        const line = buffer.slice(0, end);
        buffer = buffer.slice(end + 1);
        if (line === "drained") drained = true;
        const played = /^played (\d+)$/.exec(line);
        if (played) last = Number(played[1]);
        if (killAfter !== undefined && last - from + 1 >= killAfter) child.kill("SIGKILL");
      }
    });
    child.stderr.on("data", (chunk) => (err += chunk));
    child.once("error", reject);
    child.once("close", (code, signal) => resolve({ code, signal, last, drained, err }));
  });
}

describe("scrobbling", { timeout: 300000 }, () => {
  test("connects ListenBrainz with a checked token and Last.fm through its web authorisation", async () => {
    const refused = await invoke("scrobble_connect_listenbrainz", { token: "not-a-token" }, env);
    assert.equal(refused.ok, false);
    assert.match(refused.error, /does not accept this token/);
    const listenbrainz = await invoke("scrobble_connect_listenbrainz", { token: "fake-listenbrainz-token" }, env);
    assert.deepEqual(listenbrainz, { ok: true, value: { user: "fenwa-listener" } });

    const wrongSecret = await invoke("scrobble_lastfm_authorise", { apiKey: "fake-lastfm-api-key", secret: "wrong" }, env);
    assert.equal(wrongSecret.ok, false);
    assert.match(wrongSecret.error, /Invalid method signature/);
    const started = await invoke("scrobble_lastfm_authorise", { apiKey: "fake-lastfm-api-key", secret: "fake-lastfm-secret" }, env);
    assert.equal(started.ok, true, started.error);
    const page = new URL(started.value.url);
    assert.equal(page.origin + page.pathname, `${services.origin}/lastfm/api/auth/`);
    const early = await invoke("scrobble_lastfm_complete", {}, env);
    assert.deepEqual(early, { ok: false, error: "not authorised yet" });
    // The user allows the application on the service's page.
    assert.equal((await fetch(page)).status, 200);
    const allowed = await fetch(page.origin + page.pathname, {
      method: "POST",
      headers: { "Content-Type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams({ token: page.searchParams.get("token") }),
    });
    assert.equal(allowed.status, 200);
    const done = await invoke("scrobble_lastfm_complete", {}, env);
    assert.deepEqual(done, { ok: true, value: { user: "fenwa-listener" } });

    const status = await invoke("scrobble_status", {}, env);
    assert.equal(status.value.listenbrainz.user, "fenwa-listener");
    assert.equal(status.value.lastfm.connected, true);
    assert.equal(status.value.lastfm.authorising, false);
    // Neither the token, the secret nor the session key is stored readable.
    const stored = readFileSync(path.join(home.dataDir, "scrobbling.json"), "utf8");
    assert.doesNotMatch(stored, /fake-listenbrainz-token|fake-lastfm-secret/);
    for (const session of scrobblingState(services.state).lastfm.sessions.keys()) assert.ok(!stored.includes(session));
  });

  test(`${PLAYS} plays reach both services once each across a SIGKILL in the middle`, { skip: !existsSync(soak) && `${soak} is not built` }, async () => {
    // Last.fm holds its answers: at the kill its plays are all in the outbox,
    // and the one request under way is taken by the service after the sender died.
    services.holdRequests("/lastfm/2.0/");
    const first = await runSoak(0, PLAYS, PLAYS / 2);
    assert.equal(first.signal, "SIGKILL", first.err);
    assert.ok(first.last >= PLAYS / 2 - 1 && first.last < PLAYS - 1, `killed after play ${first.last}`);
    const afterKill = await invoke("scrobble_status", {}, env);
    assert.ok(afterKill.value.lastfm.pending >= PLAYS / 2, `${afterKill.value.lastfm.pending} waiting for Last.fm`);
    services.release();
    // The restart plays the rest, from the first play it had not reported (which it may have stored).
    const second = await runSoak(first.last + 1, PLAYS - first.last - 1);
    assert.equal(second.code, 0, second.err);
    assert.ok(second.drained);

    const state = scrobblingState(services.state);
    for (const [name, service] of Object.entries({ listenbrainz: state.listenbrainz, lastfm: state.lastfm })) {
      const titles = [...service.listens.values()].map((listen) => listen.track_metadata?.track_name ?? listen.track);
      const expected = Array.from({ length: PLAYS }, (_, n) => `Soak song ${n}`);
      assert.deepEqual([...new Set(titles)].sort(), expected.sort(), `${name}: every play`);
      assert.equal(service.listens.size, PLAYS, `${name}: none twice`);
      console.log(
        `${name}: ${service.listens.size} listens kept of ${service.received} sent (killed after play ${first.last}; ` +
          `${name === "lastfm" ? afterKill.value.lastfm.pending : afterKill.value.listenbrainz.pending} waiting at the kill)`,
      );
    }
    const status = await invoke("scrobble_status", {}, env);
    assert.equal(status.value.listenbrainz.pending, 0);
    assert.equal(status.value.lastfm.pending, 0);
    assert.deepEqual(status.value.lastfm.rejected, []);
  });
});
