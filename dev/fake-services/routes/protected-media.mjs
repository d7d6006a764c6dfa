// The stand-in's protected path: full-length songs as CENC-encrypted
// fragmented MP4, and the ClearKey licence server that hands out their keys
// to a signed-in user (the licence request and answer are ClearKey's JSON).
// With `state.licenceRefusal` set (services.refuseLicences(status)) it refuses
// every request as the real licence service does: a 200 answer whose `status`
// is the error (-1021: the account may not play the song in full).

import { requireUserToken } from "../lib/auth.mjs";
import { contentKeyFor, protectedSongFile } from "../lib/protected-media.mjs";
import { sendError, sendJson } from "../lib/respond.mjs";
import { songFileRoute } from "./media.mjs";

export function protectedAudioUrl(origin, songId) {
  return `${origin}/fake-media/protected/${encodeURIComponent(songId)}.mp4`;
}

export const LICENCE_PATH = "/fake-musickit/licence";

const base64url = (bytes) => Buffer.from(bytes).toString("base64url");

/** The key ids of a ClearKey licence request body, or null when it is not one. */
function requestedKeyIds(text) {
  let request;
  try {
    request = JSON.parse(text);
  } catch {
    return null;
  }
  if (!Array.isArray(request?.kids) || request.kids.length === 0 || request.kids.length > 16) return null;
  if (!request.kids.every((kid) => typeof kid === "string" && /^[A-Za-z0-9_-]{22}$/.test(kid))) return null;
  return request.kids.map((kid) => Buffer.from(kid, "base64url"));
}

export const routes = [
  songFileRoute("/fake-media/protected/:id.mp4", "audio/mp4", protectedSongFile),
  {
    method: "POST",
    path: LICENCE_PATH,
    async handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      if (ctx.state.licenceRefusal !== undefined) {
        return sendJson(res, 200, { status: ctx.state.licenceRefusal, errorCode: ctx.state.licenceRefusal, message: "Licence refused" });
      }
      const kids = requestedKeyIds(await ctx.readBody());
      if (!kids) return sendError(res, 400, "Not a ClearKey licence request");
      const keys = [];
      for (const kid of kids) {
        const key = contentKeyFor(kid);
        if (key) keys.push({ kty: "oct", kid: base64url(kid), k: base64url(key) });
      }
      if (keys.length === 0) return sendError(res, 403, "No licence for these keys");
      sendJson(res, 200, { keys, type: "temporary" });
    },
  },
];
