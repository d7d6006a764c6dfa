/// <reference types="node" />
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { createInterface } from "node:readline";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  fakeDeveloperKey,
  fakeDeveloperToken,
  makeDeveloperKey,
  signDeveloperToken,
} from "../../dev/fake-services/lib/developer-tokens.mjs";
import { startFakeServices, type FakeServices } from "../../dev/fake-services/server.mjs";

let services: FakeServices;
const KEY = { "X-Fenwa-App-Key": "fenwa_client_prod_0123456789ab" };

beforeAll(async () => {
  services = await startFakeServices();
});
afterAll(async () => {
  await services.close();
});

const get = (path: string, headers: Record<string, string> = {}) => fetch(`${services.origin}${path}`, { headers });

describe("token route and developer-token checks", () => {
  it.each([
    { headers: {}, status: 403 },
    { headers: { "X-Fenwa-App-Key": "someone_else" }, status: 403 },
    { headers: KEY, status: 200 },
  ] as Array<{ headers: Record<string, string>; status: number }>)("answers $status to the application key $headers", async ({ headers, status }) => {
    const response = await get("/api/token", headers);
    expect(response.status).toBe(status);
    if (status === 200) {
      const { token } = (await response.json()) as { token: string };
      expect((await get("/fake-musickit/developer-token", { Authorization: `Bearer ${token}` })).status).toBe(204);
    }
  });

  const now = Math.floor(Date.now() / 1000);
  const stranger = makeDeveloperKey("STRANGER01");
  it.each([
    { name: "a token of the services' key", token: () => fakeDeveloperToken(), status: 204 },
    { name: "a token of an unknown key", token: () => signDeveloperToken(stranger), status: 401 },
    {
      name: "a token of an unknown key under a known key id",
      token: () => signDeveloperToken({ ...stranger, keyId: fakeDeveloperKey.keyId }),
      status: 401,
    },
    { name: "an expired token", token: () => signDeveloperToken(fakeDeveloperKey, { now: now - 7200, validity: 3600 }), status: 401 },
    { name: "a token valid for too long", token: () => signDeveloperToken(fakeDeveloperKey, { validity: 15_777_001 }), status: 401 },
    { name: "no JWT", token: () => "fake-developer-token", status: 401 },
  ])("the stand-in's configure check answers $status to $name, the web API alike", async ({ token, status }) => {
    const authorization = { Authorization: `Bearer ${token()}` };
    expect((await get("/fake-musickit/developer-token", authorization)).status).toBe(status);
    const storefront = await get("/v1/me/storefront", { ...authorization, "Music-User-Token": "fake-music-user-token" });
    expect(storefront.status).toBe(status === 204 ? 200 : 401);
  });

  it("accepts a key registered later, and authorizes with the account's user token", async () => {
    const own = makeDeveloperKey("OWNKEY0001");
    const authorization = { Authorization: `Bearer ${signDeveloperToken(own)}` };
    expect((await get("/fake-musickit/developer-token", authorization)).status).toBe(401);
    services.acceptDeveloperKey(own.keyId, own.publicKey);
    expect((await get("/fake-musickit/developer-token", authorization)).status).toBe(204);
    const answer = await fetch(`${services.origin}/fake-musickit/authorize`, { method: "POST", headers: authorization });
    expect(await answer.json()).toEqual({ musicUserToken: "fake-music-user-token" });
    services.acceptedKeys.delete(own.keyId);
  });

  it("fails a switched route until reset, also when switched over HTTP", async () => {
    const switched = await fetch(`${services.origin}/__fake/fail`, {
      method: "POST",
      body: JSON.stringify({ path: "/api/token", status: 502 }),
    });
    expect(switched.status).toBe(200);
    expect((await get("/api/token", KEY)).status).toBe(502);
    await fetch(`${services.origin}/__fake/reset`, { method: "POST" });
    expect((await get("/api/token", KEY)).status).toBe(200);
  });

  it("holds back requests under a prefix until released, and lets reset release them", async () => {
    const post = (path: string, body?: unknown) =>
      fetch(`${services.origin}${path}`, { method: "POST", body: body === undefined ? undefined : JSON.stringify(body) });
    const held = async () => ((await (await get("/__fake/held")).json()) as { held: string[] }).held;

    expect((await post("/__fake/hold", { prefix: "api/" })).status).toBe(400);
    expect((await post("/__fake/hold", { prefix: "/api/" })).status).toBe(200);
    const token = get("/api/token", KEY);
    let answered = false;
    void token.then(() => (answered = true));
    await expect.poll(held).toEqual(["/api/token"]);
    expect((await get("/musickit/v3/musickit.js")).status).toBe(200); // outside the prefix: answered at once
    expect(answered).toBe(false);
    await post("/__fake/release");
    expect((await token).status).toBe(200);
    expect(await held()).toEqual([]);
    expect((await get("/api/token", KEY)).status).toBe(200); // no longer held

    services.holdRequests("/api/");
    const again = get("/api/token?x=1", KEY);
    await expect.poll(held).toEqual(["/api/token?x=1"]);
    services.reset();
    expect((await again).status).toBe(200);
  });
});

describe("media for the MusicKit stand-in", () => {
  it.each([
    { range: undefined, status: 200, contentRange: null, length: null },
    { range: "bytes=0-43", status: 206, contentRange: /^bytes 0-43\/\d+$/, length: 44 },
    { range: "bytes=-10", status: 206, contentRange: /^bytes \d+-\d+\/\d+$/, length: 10 },
    { range: "bytes=999999999-", status: 416, contentRange: /^bytes \*\/\d+$/, length: null },
  ])("serves the tone with the range $range", async ({ range, status, contentRange, length }) => {
    const response = await get("/fake-media/songs/1000000001.wav", range ? { Range: range } : {});
    expect(response.status).toBe(status);
    if (contentRange) expect(response.headers.get("content-range")).toMatch(contentRange);
    const body = new Uint8Array(await response.arrayBuffer());
    if (length !== null) expect(body.length).toBe(length);
    if (status === 200) expect(new TextDecoder().decode(body.subarray(0, 4))).toBe("RIFF");
  });

  it("resolves known ids for the stand-in and lists the unknown ones", async () => {
    const answer = await (
      await get("/fake-musickit/resolve?songs=1000000001,404", { Authorization: `Bearer ${fakeDeveloperToken()}` })
    ).json();
    expect(answer.data.map((d: { id: string }) => d.id)).toEqual(["1000000001"]);
    expect(answer.data[0].assetURL).toBe(`${services.origin}/fake-media/songs/1000000001.wav`);
    expect(answer.unresolved).toEqual(["404"]);
  });

  it("serves full-length songs encrypted, with their keys only to a signed-in user's licence request", async () => {
    const file = Buffer.from(await (await get("/fake-media/protected/1000000001.mp4")).arrayBuffer());
    const tenc = file.indexOf("tenc");
    expect(file.indexOf("enca")).toBeGreaterThan(0);
    expect(file.indexOf("senc")).toBeGreaterThan(tenc);
    const kid = file.subarray(tenc + 12, tenc + 28).toString("base64url");
    const otherKid = Buffer.alloc(16, 7).toString("base64url");
    const licence = (body: string, userToken = "fake-music-user-token") =>
      fetch(`${services.origin}/fake-musickit/licence`, {
        method: "POST",
        headers: { Authorization: `Bearer ${fakeDeveloperToken()}`, "Music-User-Token": userToken },
        body,
      });
    const request = (kids: string[]) => JSON.stringify({ kids, type: "temporary" });

    const answer = await licence(request([kid]));
    expect(answer.status).toBe(200);
    const keys = ((await answer.json()) as { keys: { kty: string; kid: string; k: string }[] }).keys;
    expect(keys).toEqual([{ kty: "oct", kid, k: expect.stringMatching(/^[\w-]{22}$/) }]);
    for (const [body, userToken, status] of [
      [request([kid]), "someone-else", 403],
      [request([otherKid]), undefined, 403],
      ["not a licence request", undefined, 400],
    ] as const) {
      expect((await licence(body, userToken)).status).toBe(status);
    }
    // Refusing, as the real service does: a 200 answer carrying the error status; switched over HTTP too.
    const refuse = await fetch(`${services.origin}/__fake/refuse-licences`, { method: "POST", body: JSON.stringify({ status: -1021 }) });
    expect(refuse.status).toBe(200);
    const refused = await licence(request([kid]));
    expect(refused.status).toBe(200);
    expect(await refused.json()).toMatchObject({ status: -1021 });
    services.refuseLicences(null);
    expect(((await (await licence(request([kid]))).json()) as { keys: unknown[] }).keys).toHaveLength(1);
  });

  it("serves the stand-in at the SDK's path", async () => {
    const response = await get("/musickit/v3/musickit.js");
    expect(response.headers.get("content-type")).toContain("javascript");
    expect(await response.text()).toContain("window.MusicKit = Object.freeze");
  });
});

it("started from the command line prints its origin as one JSON line", async () => {
  const script = path.join(path.dirname(fileURLToPath(import.meta.url)), "../../dev/fake-services/server.mjs");
  const child = spawn(process.execPath, [script, "--port", "0"], { stdio: ["ignore", "pipe", "inherit"] });
  try {
    const line: string = await new Promise((resolve) => createInterface({ input: child.stdout! }).once("line", resolve));
    const { origin } = JSON.parse(line);
    expect((await fetch(`${origin}/api/token`, { headers: KEY })).status).toBe(200);
  } finally {
    child.kill("SIGTERM");
  }
});
