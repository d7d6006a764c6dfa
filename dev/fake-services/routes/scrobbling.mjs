// The two scrobbling services. ListenBrainz under /listenbrainz: listens sent
// with a user token ("Authorization: Token ..."), the token checked by
// validate-token. Last.fm under /lastfm: the 2.0 API, where every call is
// signed with the API key's secret (api_sig: MD5 of the parameters sorted by
// name, names followed by values, then the secret; `format` and `callback`
// not signed), request tokens authorised by the user on /lastfm/api/auth/ and
// exchanged for a session key. Both keep each listen once, by its start time,
// artist and title, as the services do; `received` counts every listen sent.

import { createHash, randomBytes } from "node:crypto";
import { sendHtml, sendJson } from "../lib/respond.mjs";

/** Listens older than this are ignored by Last.fm ("Timestamp too old"). */
const LASTFM_MAX_AGE_SECONDS = 14 * 24 * 3600;
const LASTFM_BATCH_LIMIT = 50;
const LISTENBRAINZ_BATCH_LIMIT = 1000;

/** The services' state: listens kept and sent, Last.fm's tokens and sessions. */
export function scrobblingState(state) {
  state.scrobbling ??= {
    listenbrainz: { listens: new Map(), received: 0, nowPlaying: [] },
    lastfm: { listens: new Map(), received: 0, nowPlaying: [], tokens: new Map(), sessions: new Map() },
  };
  return state.scrobbling;
}

const listenKey = (timestamp, artist, title) => `${timestamp}|${artist}|${title}`;

// --- ListenBrainz ---

function listenBrainzUser(req, ctx) {
  const match = /^Token (\S+)$/.exec(req.headers.authorization ?? "");
  return match ? ctx.options.listenBrainzTokens[match[1]] : undefined;
}

/** The reason `body` is not a valid submission, or null. */
function invalidSubmission(body) {
  if (!body || typeof body !== "object" || !Array.isArray(body.payload)) return "Invalid JSON document submitted.";
  const type = body.listen_type;
  if (!["single", "import", "playing_now"].includes(type)) return "JSON document requires a valid listen_type key.";
  if (type !== "import" && body.payload.length !== 1) return `JSON document should contain exactly one listen for ${type}.`;
  if (body.payload.length > LISTENBRAINZ_BATCH_LIMIT) return "Too many listens.";
  for (const listen of body.payload) {
    const meta = listen?.track_metadata;
    if (typeof meta?.artist_name !== "string" || !meta.artist_name) return "JSON document does not contain required track_metadata.artist_name.";
    if (typeof meta?.track_name !== "string" || !meta.track_name) return "JSON document does not contain required track_metadata.track_name.";
    if (type !== "playing_now" && !Number.isInteger(listen.listened_at)) return "JSON document does not contain listened_at.";
    if (type === "playing_now" && "listened_at" in listen) return "JSON document should not contain listened_at for playing_now.";
  }
  return null;
}

const listenBrainzRoutes = [
  {
    method: "GET",
    path: "/listenbrainz/1/validate-token",
    handle(req, res, ctx) {
      const user = listenBrainzUser(req, ctx);
      if (!user) return sendJson(res, 200, { code: 200, message: "Token invalid.", valid: false });
      sendJson(res, 200, { code: 200, message: "Token valid.", valid: true, user_name: user });
    },
  },
  {
    method: "POST",
    path: "/listenbrainz/1/submit-listens",
    async handle(req, res, ctx) {
      if (!listenBrainzUser(req, ctx)) return sendJson(res, 401, { code: 401, error: "Invalid authorization token." });
      let body;
      try {
        body = JSON.parse(await ctx.readBody());
      } catch {
        return sendJson(res, 400, { code: 400, error: "Cannot parse JSON document." });
      }
      const invalid = invalidSubmission(body);
      if (invalid) return sendJson(res, 400, { code: 400, error: invalid });
      const service = scrobblingState(ctx.state).listenbrainz;
      if (body.listen_type === "playing_now") {
        service.nowPlaying.push(body.payload[0].track_metadata.track_name);
      } else {
        for (const listen of body.payload) {
          const meta = listen.track_metadata;
          service.received += 1;
          service.listens.set(listenKey(listen.listened_at, meta.artist_name, meta.track_name), listen);
        }
      }
      sendJson(res, 200, { status: "ok" });
    },
  },
];

// --- Last.fm ---

/** The signature of the parameters `params` (a Map) with `secret`. */
export function lastFmSignature(params, secret) {
  const names = [...params.keys()].filter((name) => name !== "format" && name !== "callback" && name !== "api_sig").sort();
  const text = names.map((name) => name + params.get(name)).join("") + secret;
  return createHash("md5").update(text, "utf8").digest("hex");
}

class LastFmError extends Error {
  constructor(code, message) {
    super(message);
    this.code = code;
  }
}

const AUTH_ERRORS = new Set([4, 9, 10, 13, 14, 15, 26]);

/** The indexed scrobbles of a track.scrobble call: [{artist, track, timestamp, album}]. */
function indexedScrobbles(params) {
  const items = [];
  for (let i = 0; params.has(`artist[${i}]`) || params.has(`track[${i}]`); i += 1) {
    const item = {
      artist: params.get(`artist[${i}]`),
      track: params.get(`track[${i}]`),
      timestamp: Number(params.get(`timestamp[${i}]`)),
      album: params.get(`album[${i}]`) ?? "",
    };
    if (!item.artist || !item.track || !Number.isInteger(item.timestamp)) {
      throw new LastFmError(6, "Invalid parameters - Your request is missing a required parameter");
    }
    items.push(item);
  }
  if (items.length === 0 || items.length > LASTFM_BATCH_LIMIT) {
    throw new LastFmError(6, "Invalid parameters - Your request is missing a required parameter");
  }
  return items;
}

function sessionOf(params, service) {
  const session = service.sessions.get(params.get("sk"));
  if (!session || session.apiKey !== params.get("api_key")) throw new LastFmError(9, "Invalid session key - Please re-authenticate");
  return session;
}

const lastFmMethods = {
  "auth.gettoken"(params, service) {
    const token = randomBytes(16).toString("hex");
    service.tokens.set(token, { apiKey: params.get("api_key"), authorised: false });
    return { token };
  },
  "auth.getsession"(params, service, ctx) {
    const token = service.tokens.get(params.get("token"));
    if (!token || token.apiKey !== params.get("api_key")) throw new LastFmError(15, "This token has expired");
    if (!token.authorised) throw new LastFmError(14, "Unauthorized Token - This token has not been authorized");
    service.tokens.delete(params.get("token"));
    const key = randomBytes(16).toString("hex");
    service.sessions.set(key, { apiKey: token.apiKey, user: ctx.options.lastFmUser });
    return { session: { name: ctx.options.lastFmUser, key, subscriber: 0 } };
  },
  "track.updatenowplaying"(params, service) {
    sessionOf(params, service);
    if (!params.get("artist") || !params.get("track")) throw new LastFmError(6, "Invalid parameters - Your request is missing a required parameter");
    service.nowPlaying.push(params.get("track"));
    return { nowplaying: { track: { "#text": params.get("track") }, artist: { "#text": params.get("artist") } } };
  },
  "track.scrobble"(params, service) {
    sessionOf(params, service);
    const now = Math.floor(Date.now() / 1000);
    let accepted = 0;
    const answers = indexedScrobbles(params).map((item) => {
      service.received += 1;
      let ignored = { code: "0", "#text": "" };
      if (item.timestamp < now - LASTFM_MAX_AGE_SECONDS) ignored = { code: "3", "#text": "Timestamp too old" };
      else if (item.timestamp > now + 300) ignored = { code: "4", "#text": "Timestamp too new" };
      else {
        accepted += 1;
        service.listens.set(listenKey(item.timestamp, item.artist, item.track), item);
      }
      return {
        artist: { corrected: "0", "#text": item.artist },
        track: { corrected: "0", "#text": item.track },
        album: { corrected: "0", "#text": item.album },
        timestamp: String(item.timestamp),
        ignoredMessage: ignored,
      };
    });
    // One scrobble comes back as an object, more as an array, as the service answers.
    return { scrobbles: { scrobble: answers.length === 1 ? answers[0] : answers, "@attr": { accepted, ignored: answers.length - accepted } } };
  },
};

async function lastFmParams(req, ctx) {
  const params = new Map(ctx.query);
  if (req.method === "POST") for (const [name, value] of new URLSearchParams(await ctx.readBody())) params.set(name, value);
  return params;
}

async function lastFmCall(req, res, ctx) {
  const params = await lastFmParams(req, ctx);
  try {
    const method = lastFmMethods[(params.get("method") ?? "").toLowerCase()];
    if (!method) throw new LastFmError(3, "Invalid Method - No method with that name in this package");
    const secret = ctx.options.lastFmApiKeys[params.get("api_key")];
    if (!secret) throw new LastFmError(10, "Invalid API key - You must be granted a valid key by last.fm");
    if (params.get("api_sig") !== lastFmSignature(params, secret)) throw new LastFmError(13, "Invalid method signature supplied");
    sendJson(res, 200, method(params, scrobblingState(ctx.state).lastfm, ctx));
  } catch (error) {
    if (!(error instanceof LastFmError)) throw error;
    sendJson(res, AUTH_ERRORS.has(error.code) ? 403 : 400, { error: error.code, message: error.message });
  }
}

const escapeHtml = (text) => String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

const lastFmRoutes = [
  { method: "GET", path: "/lastfm/2.0/", handle: lastFmCall },
  { method: "POST", path: "/lastfm/2.0/", handle: lastFmCall },
  {
    // The page where the user allows the application's request token.
    method: "GET",
    path: "/lastfm/api/auth/",
    handle(req, res, ctx) {
      const token = ctx.query.get("token") ?? "";
      const known = scrobblingState(ctx.state).lastfm.tokens.get(token);
      if (!known || known.apiKey !== ctx.query.get("api_key")) return sendHtml(res, 400, "<p>This token has expired.</p>");
      sendHtml(
        res,
        200,
        `<!doctype html><title>Connect application</title><form method="post" action="/lastfm/api/auth/"><input type="hidden" name="token" value="${escapeHtml(token)}"><button>Yes, allow access</button></form>`,
      );
    },
  },
  {
    method: "POST",
    path: "/lastfm/api/auth/",
    async handle(req, res, ctx) {
      const token = new URLSearchParams(await ctx.readBody()).get("token") ?? "";
      const known = scrobblingState(ctx.state).lastfm.tokens.get(token);
      if (!known) return sendHtml(res, 400, "<p>This token has expired.</p>");
      known.authorised = true;
      sendHtml(res, 200, "<p>Application authenticated. You can close this page.</p>");
    },
  },
];

export const routes = [...listenBrainzRoutes, ...lastFmRoutes];
