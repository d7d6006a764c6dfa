// Fenwa's offline stand-ins for the outside services: the MusicKit script,
// a token route for unit tests, generated audio, the web API, the lyrics
// service and the update feed. Plain Node.js, bound to 127.0.0.1.
//
//   node dev/fake-services/server.mjs [--port N] [--token-service [BINARY]]
//
// prints one JSON line {"origin": "...", "port": N, "env": {...}} once it
// listens (`env`: the settings that point Fenwa at it), and stops on SIGINT or
// SIGTERM. With --token-service it also runs the real fenwa-token-service
// with a test key the services accept, and `env` points Fenwa at that.
// Tests start it in-process with `startFakeServices({ port, tokenService })`.

import { mkdtempSync, rmSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { buildRouteTable, findRoute, compilePattern } from "./lib/router.mjs";
import { ApiError, sendError } from "./lib/respond.mjs";
import { FEED_PATH } from "./routes/update-feed.mjs";
import { fakeDeveloperKey, makeDeveloperKey, signDeveloperToken, writeKeyFile } from "./lib/developer-tokens.mjs";
import { findTokenServiceBinary, startTokenService } from "./lib/token-service.mjs";

export { PREVIEW_SECONDS } from "./fixtures/catalog.mjs";
export { buildProtectedSongs, useMediaFolder } from "./lib/protected-media.mjs";
export { lengthenSongs } from "./fixtures/catalog.mjs";

export const defaultOptions = Object.freeze({
  /** Accepted "X-Fenwa-App-Key" values of the unit tests' token route; by default any key of the right form. */
  appKeyPattern: /^fenwa_client_prod_[0-9a-f]{12}$/,
  /** The application key the UI ships with: fenwa-token-service's FENWA_TS_APP_KEY. */
  appKey: "fenwa_client_prod_5c1e09b7d4a2",
  /** What the unit tests' token route answers; null: a fresh token signed with the services' own key. */
  developerToken: null,
  musicUserToken: "fake-music-user-token",
  storefront: "us",
  /** The version the update feed offers. */
  updateVersion: "0.0.62",
  /** A real Windows installer that the "win" feed serves as that version's full package; null: a stand-in text. */
  windowsInstaller: null,
  /** Whether the feed serves its packages damaged (one byte changed, the checksums unchanged). */
  damagedPackages: false,
  /** ListenBrainz user tokens and the user each belongs to. */
  listenBrainzTokens: Object.freeze({ "fake-listenbrainz-token": "fenwa-listener" }),
  /** Last.fm API keys and the secret of each; the user who authorises their request tokens. */
  lastFmApiKeys: Object.freeze({ "fake-lastfm-api-key": "fake-lastfm-secret" }),
  lastFmUser: "fenwa-listener",
});

/** The environment that points the host and its UI at the services at `origin` (and the token service at `tokenServiceOrigin`). */
export function hostEnvironment(origin, tokenServiceOrigin = origin) {
  return {
    FENWA_LYRICS_BASE: origin,
    FENWA_LYRICS_API_BASE: origin,
    FENWA_UPDATE_FEED_BASE: `${origin}${FEED_PATH}`,
    FENWA_TOKEN_SERVICE_BASE: tokenServiceOrigin,
    FENWA_API_BASE: `${origin}/v1`,
    FENWA_MUSICKIT_SCRIPT_URL: `${origin}/musickit/v3/musickit.js`,
    FENWA_LISTENBRAINZ_BASE: `${origin}/listenbrainz`,
    FENWA_LASTFM_API_BASE: `${origin}/lastfm`,
    FENWA_LASTFM_AUTH_PAGE: `${origin}/lastfm/api/auth/`,
  };
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", reject);
  });
}

function allowCrossOrigin(req, res) {
  res.setHeader("Access-Control-Allow-Origin", "*");
  res.setHeader("Access-Control-Expose-Headers", "Content-Range, Content-Length, Accept-Ranges");
  if (req.method !== "OPTIONS") return false;
  res.writeHead(204, {
    "Access-Control-Allow-Methods": "GET, HEAD, POST, PUT, DELETE, OPTIONS",
    "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? "*",
    "Access-Control-Max-Age": "600",
  });
  res.end();
  return true;
}

/**
 * Starts the fake services on 127.0.0.1. `port` 0 (the default) picks a free
 * port. `tokenService`: true (or the binary's path) also runs fenwa-token-service
 * with a test key. Resolves to { origin, port, env, options, state, tokenServiceOrigin,
 * acceptedKeys, acceptDeveloperKey, failRoute, refuseLicences, holdRequests, heldRequests, release, reset, close }.
 */
export async function startFakeServices({ port = 0, tokenService = false, ...overrides } = {}) {
  const table = buildRouteTable();
  const options = { ...defaultOptions, ...overrides };
  const state = { failures: [] };
  const issuedToken = options.developerToken;
  // Requests whose path begins with `prefix` wait in `waiting` until released.
  const hold = { prefix: null, waiting: [] };
  const services = {
    origin: "",
    port: 0,
    env: {},
    options,
    state,
    tokenServiceOrigin: null,
    /** Key id -> public key of every key whose developer tokens the web API and the stand-in accept. */
    acceptedKeys: new Map([[fakeDeveloperKey.keyId, fakeDeveloperKey.publicKey]]),
    acceptDeveloperKey(keyId, publicKey) {
      services.acceptedKeys.set(keyId, publicKey);
    },
    /**
     * Makes every request whose path matches `pattern` answer `status`; with
     * `times`, only that many requests (then the route answers again), and
     * with `retryAfter` (seconds) a "Retry-After" header, as a 429 carries.
     */
    failRoute(pattern, status, { times = Infinity, retryAfter } = {}) {
      state.failures = state.failures.filter((f) => f.pattern !== pattern);
      state.failures.push({ pattern, status, times, retryAfter, match: compilePattern(pattern) });
    },
    /** Makes the licence server refuse every request with `status` (such as -1021); null grants licences again. */
    refuseLicences(status) {
      if (status === null) delete state.licenceRefusal;
      else state.licenceRefusal = status;
    },
    /**
     * Revokes the developer token: the web API answers 401 to it from now on,
     * and the token service issues the new one it returns.
     */
    rotateDeveloperToken() {
      // A new key under the services' key id: tokens signed before are refused from now on.
      const key = makeDeveloperKey(fakeDeveloperKey.keyId, fakeDeveloperKey.teamId);
      services.acceptedKeys.set(key.keyId, key.publicKey);
      options.developerToken = signDeveloperToken(key);
      return options.developerToken;
    },
    /** Holds back every later request whose path begins with `prefix` until `release()`. */
    holdRequests(prefix) {
      hold.prefix = prefix;
    },
    /** The held requests (path and query), oldest first. */
    heldRequests() {
      return hold.waiting.map((request) => request.target);
    },
    /** Stops holding and lets every held request go on to its route. */
    release() {
      hold.prefix = null;
      for (const request of hold.waiting.splice(0)) request.resume();
    },
    /** Clears the failure switches, releases held requests, reissues the first token and clears every route module's state. */
    reset() {
      services.release();
      options.developerToken = issuedToken;
      services.acceptedKeys.set(fakeDeveloperKey.keyId, fakeDeveloperKey.publicKey);
      for (const key of Object.keys(state)) delete state[key];
      state.failures = [];
    },
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };

  const holdBack = (url) => {
    if (hold.prefix === null || url.pathname.startsWith("/__fake/") || !url.pathname.startsWith(hold.prefix)) return null;
    return new Promise((resume) => hold.waiting.push({ target: url.pathname + url.search, resume }));
  };

  const server = http.createServer(async (req, res) => {
    try {
      if (allowCrossOrigin(req, res)) return;
      const url = new URL(req.url ?? "/", services.origin);
      await holdBack(url);
      const failure = url.pathname.startsWith("/__fake/") ? null : state.failures.find((f) => f.times > 0 && f.match(url.pathname));
      if (failure) {
        failure.times -= 1;
        const headers = failure.retryAfter === undefined ? {} : { "Retry-After": String(failure.retryAfter) };
        sendError(res, failure.status, "Switched to fail by the test", headers);
        return;
      }
      const found = findRoute(table, req.method ?? "GET", url.pathname);
      if (!found) {
        sendError(res, 404, "Not Found");
        return;
      }
      const ctx = {
        url,
        query: url.searchParams,
        params: found.params,
        origin: services.origin,
        options,
        state,
        services,
        readBody: () => readBody(req),
      };
      await found.route.handle(req, res, ctx);
    } catch (error) {
      if (!res.headersSent) sendError(res, error instanceof ApiError ? error.status : 500, String(error?.message ?? error));
      else res.destroy();
    }
  });
  server.keepAliveTimeout = 1000;

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  services.port = server.address().port;
  services.origin = `http://127.0.0.1:${services.port}`;
  let tokenServiceProcess = null;
  let keyFolder = null;
  if (tokenService) {
    const binary = typeof tokenService === "string" ? tokenService : findTokenServiceBinary();
    if (!binary) throw new Error("fenwa-token-service is not built (set FENWA_TOKEN_SERVICE_BINARY or build the host)");
    keyFolder = mkdtempSync(path.join(os.tmpdir(), "fenwa-test-key-"));
    tokenServiceProcess = await startTokenService({
      binary,
      keyFile: writeKeyFile(fakeDeveloperKey, keyFolder),
      keyId: fakeDeveloperKey.keyId,
      teamId: fakeDeveloperKey.teamId,
      appKey: options.appKey,
      scriptUrl: `${services.origin}/musickit/v3/musickit.js`,
    });
    services.tokenServiceOrigin = tokenServiceProcess.origin;
  }
  services.env = hostEnvironment(services.origin, services.tokenServiceOrigin ?? services.origin);
  const close = services.close;
  services.close = async () => {
    services.release();
    await tokenServiceProcess?.stop();
    if (keyFolder) rmSync(keyFolder, { recursive: true, force: true });
    server.closeAllConnections();
    return close();
  };
  return services;
}

/** --token-service [BINARY]: true, the binary's path, or false. */
function parseTokenService(argv) {
  const i = argv.indexOf("--token-service");
  if (i < 0) return false;
  const next = argv[i + 1];
  return next && !next.startsWith("--") ? next : true;
}

function parsePort(argv) {
  const i = argv.indexOf("--port");
  if (i < 0) return 0;
  const port = Number(argv[i + 1]);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    throw new Error(`--port needs a number from 0 to 65535, got ${argv[i + 1]}`);
  }
  return port;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const argv = process.argv.slice(2);
  const services = await startFakeServices({ port: parsePort(argv), tokenService: parseTokenService(argv) });
  process.stdout.write(`${JSON.stringify({ origin: services.origin, port: services.port, env: services.env })}\n`);
  const stop = () => services.close().then(() => process.exit(0));
  process.on("SIGINT", stop);
  process.on("SIGTERM", stop);
}
