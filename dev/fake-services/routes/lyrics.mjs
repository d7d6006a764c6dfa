// The lyrics service: quick search, the desktop search on the unified request
// endpoint, and the lyric request, in the shapes the host reads. A search
// finds every fixture song whose name the query contains; before each match it
// lists a live recording of it, which a careful client passes over. Lyrics and
// their translations (`trans`, for some songs) come entity-encoded, as the
// service sends them with nobase64=1.

import { songs } from "../fixtures/catalog.mjs";
import { lyricsFor, translationFor } from "../fixtures/lyrics.mjs";
import { sendJson } from "../lib/respond.mjs";

const LIVE_PREFIX = "live";

function mid(songId) {
  return `fk${songId}`;
}

/** The fixture songs named in `query`, the longest (most specific) name first. */
function songsNamedIn(query) {
  const text = query.toLowerCase();
  return songs.filter((song) => text.includes(song.name.toLowerCase())).sort((a, b) => b.name.length - a.name.length);
}

/** Each match with its live decoy before it. */
function candidatesFor(query) {
  return songsNamedIn(query).flatMap((song) => [
    { mid: `${LIVE_PREFIX}${mid(song.id)}`, name: `${song.name} (Live)`, song },
    { mid: mid(song.id), name: song.name, song },
  ]);
}

function quickItem({ mid: id, name, song }) {
  return { docid: id, id, mid: id, name, singer: song.artistName };
}

function desktopItem({ mid: id, name, song }) {
  return {
    mid: id,
    title: name,
    interval: Math.round(song.durationInMillis / 1000),
    singer: [{ name: song.artistName }],
  };
}

/** The service's encoding of lyric text: ampersands first, then the characters it escapes. */
export function serviceEncoded(text) {
  return text
    .replaceAll("&", "&amp;")
    .replaceAll("'", "&apos;")
    .replaceAll('"', "&quot;")
    .replaceAll(" ", "&#32;")
    .replaceAll(":", "&#58;")
    .replaceAll(".", "&#46;")
    .replaceAll("\n", "&#10;");
}

const LIVE_LYRIC = "[00:00.00]（现场版）\n[00:03.20]Live at the harbour hall";

/** The lyric and its translation ("" for none) of a candidate, or null for a song the service lacks. */
function lyricOf(songMid) {
  const live = songMid.startsWith(LIVE_PREFIX);
  const id = live ? songMid.slice(LIVE_PREFIX.length) : songMid;
  const text = id.startsWith("fk") ? lyricsFor(id.slice(2)) : null;
  if (!text) return null;
  return live ? { lyric: LIVE_LYRIC, trans: "" } : { lyric: text, trans: translationFor(id.slice(2)) ?? "" };
}

export const routes = [
  {
    // ?key=TEXT&format=json
    method: "GET",
    path: "/splcloud/fcgi-bin/smartbox_new.fcg",
    handle(req, res, ctx) {
      const itemlist = candidatesFor(ctx.query.get("key") ?? "").map(quickItem);
      sendJson(res, 200, { code: 0, data: { song: { count: itemlist.length, itemlist, name: "单曲", order: 1 } } });
    },
  },
  {
    // body: { comm: {...}, req: { method: "DoSearchForQQMusicDesktop", param: { query, num_per_page, ... } } }
    method: "POST",
    path: "/cgi-bin/musicu.fcg",
    async handle(req, res, ctx) {
      let body;
      try {
        body = JSON.parse(await ctx.readBody());
      } catch {
        return sendJson(res, 200, { code: 500001 });
      }
      const param = body?.req?.param;
      if (body?.req?.method !== "DoSearchForQQMusicDesktop" || typeof param?.query !== "string") {
        return sendJson(res, 200, { code: 0, req: { code: 2001, data: {} } });
      }
      const perPage = Number.isInteger(param.num_per_page) && param.num_per_page > 0 ? param.num_per_page : 10;
      const list = candidatesFor(param.query).slice(0, perPage).map(desktopItem);
      sendJson(res, 200, { code: 0, req: { code: 0, data: { body: { song: { list } }, meta: { sum: list.length } } } });
    },
  },
  {
    // ?songmid=MID&format=json&nobase64=1
    method: "GET",
    path: "/lyric/fcgi-bin/fcg_query_lyric_new.fcg",
    handle(req, res, ctx) {
      const found = lyricOf(ctx.query.get("songmid") ?? "");
      if (!found) return sendJson(res, 200, { retcode: -1901, code: -1901, subcode: -1901 });
      const encode = (text) => (ctx.query.get("nobase64") === "1" ? serviceEncoded(text) : Buffer.from(text).toString("base64"));
      sendJson(res, 200, { retcode: 0, code: 0, subcode: 0, lyric: encode(found.lyric), trans: found.trans && encode(found.trans) });
    },
  },
];
