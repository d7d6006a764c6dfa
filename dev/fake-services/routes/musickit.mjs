// The MusicKit stand-in: the script at the SDK's path, the check of the
// developer token it is configured with, its authorisation (Apple's sign-in
// page's part: it hands out the music user token), and the lookup it uses to
// turn song, album, playlist and station ids into playable items.

import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { albums, findSong, playlists, songs, stations } from "../fixtures/catalog.mjs";
import { requireDeveloperToken } from "../lib/auth.mjs";
import { audioUrl, songResource } from "../lib/resources.mjs";
import { sendError, sendJson, sendText } from "../lib/respond.mjs";
import { LICENCE_PATH, protectedAudioUrl } from "./protected-media.mjs";

const scriptFile = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "musickit", "musickit.js");

function songIdsFor(query) {
  if (query.has("songs")) return query.get("songs").split(",").filter(Boolean);
  if (query.has("album")) {
    const album = albums.find((a) => a.id === query.get("album"));
    return album ? songs.filter((s) => s.albumId === album.id).map((s) => s.id) : [query.get("album")];
  }
  const list = query.has("playlist")
    ? playlists.find((p) => p.id === query.get("playlist"))
    : stations.find((p) => p.id === query.get("station"));
  return list ? list.songIds : [query.get("playlist") ?? query.get("station") ?? ""];
}

/** A song's clear preview, and its encrypted full length with the licence server for its key. */
function playbackAssets(origin, id) {
  return { assetURL: audioUrl(origin, id), protectedAssetURL: protectedAudioUrl(origin, id), licenceURL: `${origin}${LICENCE_PATH}` };
}

export const routes = [
  {
    method: "GET",
    path: "/musickit/v3/musickit.js",
    async handle(req, res) {
      sendText(res, 200, await readFile(scriptFile, "utf8"), "text/javascript; charset=utf-8");
    },
  },
  {
    // configure(): 204 for a developer token the service accepts, else 401.
    method: "GET",
    path: "/fake-musickit/developer-token",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      res.writeHead(204);
      res.end();
    },
  },
  {
    // authorize(): the user agrees at once; answers the account's music user token.
    method: "POST",
    path: "/fake-musickit/authorize",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      sendJson(res, 200, { musicUserToken: ctx.options.musicUserToken });
    },
  },
  {
    // ?songs=a,b | ?album=id | ?playlist=id | ?station=id
    method: "GET",
    path: "/fake-musickit/resolve",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const ids = songIdsFor(ctx.query);
      if (ids.length === 0) return sendError(res, 400, "Nothing to resolve");
      const data = [];
      const unresolved = [];
      for (const id of ids) {
        const song = findSong(id);
        if (song) data.push({ ...songResource(song, ctx.origin), ...playbackAssets(ctx.origin, id) });
        else unresolved.push(id);
      }
      sendJson(res, 200, { data, unresolved });
    },
  },
];
