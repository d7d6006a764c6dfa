// Generated media: one clear WAV preview per fixture song, or its whole length
// as AAC once the songs are lengthened (with byte ranges, as media elements
// ask for), and simple gradient artwork for any key and size.

import { findSong, previewSeconds } from "../fixtures/catalog.mjs";
import { clearSongFile } from "../lib/protected-media.mjs";
import { makeToneWav, toneSeed } from "../lib/tone.mjs";
import { sendBuffer, sendError, sendText } from "../lib/respond.mjs";

const wavCache = new Map();

function songWav(song) {
  let wav = wavCache.get(song.id);
  if (!wav) {
    wav = makeToneWav(previewSeconds(song), toneSeed(song));
    wavCache.set(song.id, wav);
  }
  return wav;
}

function hue(text) {
  let h = 0;
  for (const ch of text) h = (h * 31 + ch.codePointAt(0)) % 360;
  return h;
}

function artworkSvg(key, width, height) {
  const a = hue(key);
  const b = (a + 50) % 360;
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 100 100">
<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">
<stop offset="0" stop-color="hsl(${a},70%,62%)"/><stop offset="1" stop-color="hsl(${b},65%,38%)"/>
</linearGradient></defs>
<rect width="100" height="100" fill="url(#g)"/>
<circle cx="70" cy="34" r="18" fill="#ffffff" fill-opacity="0.18"/>
</svg>`;
}

/** A route answering the bytes `file(song)` gives (or resolves to) for the song whose id is in the path. */
export function songFileRoute(pattern, type, file) {
  return {
    method: "GET",
    path: pattern,
    async handle(req, res, ctx) {
      const song = findSong(ctx.params.id);
      if (!song) return sendError(res, 404, "No such song");
      sendBuffer(req, res, await file(song), type);
    },
  };
}

export const routes = [
  songFileRoute("/fake-media/songs/:id.wav", "audio/wav", songWav),
  songFileRoute("/fake-media/songs/:id.m4a", "audio/mp4", clearSongFile),
  {
    method: "GET",
    path: "/fake-media/artwork/:key/:size.svg",
    handle(req, res, ctx) {
      const match = /^(\d+)x(\d+)bb$/.exec(ctx.params.size);
      const width = match ? Math.min(Number(match[1]), 4000) : 600;
      const height = match ? Math.min(Number(match[2]), 4000) : 600;
      sendText(res, 200, artworkSvg(ctx.params.key, width, height), "image/svg+xml");
    },
  },
];
