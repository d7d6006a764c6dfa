// The full-length songs of the MusicKit stand-in's protected path: each
// song's tone encoded by ffmpeg as AAC in fragmented MP4, then encrypted with
// CENC (AES-CTR, ./cenc.mjs) under a key of its own, which only the ClearKey
// licence route hands out.
//
// The files are built on first request and kept in build/fake-media/ at the
// repository root (never committed); a file's name carries a digest of
// everything it is made from, so a change rebuilds it.

import { spawn } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdir, readFile, rename, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { roomSongIds, songs } from "../fixtures/catalog.mjs";
import { encryptFragmentedMp4 } from "./cenc.mjs";
import { makeToneWav, toneSeed } from "./tone.mjs";

export const cacheFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../build/fake-media");

const FFMPEG_ARGS = [
  "-nostdin", "-v", "error", "-f", "wav", "-i", "pipe:0",
  "-c:a", "aac", "-b:a", "64k",
  "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration", "2000000",
  "-f", "mp4", "pipe:1",
];

function digest16(text) {
  return createHash("sha256").update(text).digest().subarray(0, 16);
}

/** The song's key id and content key (16 bytes each), fixed for the song. */
export function songKey(songId) {
  return { kid: digest16(`fenwa-fake-kid:${songId}`), key: digest16(`fenwa-fake-key:${songId}`) };
}

const keysById = new Map(songs.map((song) => [songKey(song.id).kid.toString("hex"), songKey(song.id).key]));

/** The content key of a key id (16 bytes), or undefined for an id no song has. */
export function contentKeyFor(kid) {
  return keysById.get(Buffer.from(kid).toString("hex"));
}

/** Runs ffmpeg with `input` on its standard input; resolves to its standard output. */
function runFfmpeg(args, input) {
  return new Promise((resolve, reject) => {
    const child = spawn("ffmpeg", args, { stdio: ["pipe", "pipe", "pipe"] });
    const output = [];
    let stderr = "";
    child.stdout.on("data", (chunk) => output.push(chunk));
    child.stderr.on("data", (chunk) => {
      stderr += chunk;
    });
    child.on("error", (error) => reject(new Error(`ffmpeg could not be started (dev/install-deps.sh installs it): ${error.message}`)));
    child.on("close", (code) => (code === 0 ? resolve(Buffer.concat(output)) : reject(new Error(`ffmpeg failed (${code}): ${stderr.trim()}`))));
    child.stdin.on("error", () => {}); // a failed ffmpeg closes its input early; the exit code tells why
    child.stdin.end(input);
  });
}

async function build(song, file) {
  const clear = await runFfmpeg(FFMPEG_ARGS, makeToneWav(song.durationInMillis / 1000, toneSeed(song)));
  const encrypted = encryptFragmentedMp4(clear, songKey(song.id));
  const partial = `${file}.${randomBytes(4).toString("hex")}.part`;
  await mkdir(path.dirname(file), { recursive: true });
  try {
    await writeFile(partial, encrypted);
    await rename(partial, file);
  } finally {
    await rm(partial, { force: true });
  }
}

const building = new Map();

/** The song's encrypted fragmented MP4, built once and then read from the cache. */
export function protectedSongFile(song) {
  const recipe = createHash("sha256")
    .update(JSON.stringify([song.id, song.durationInMillis, toneSeed(song), FFMPEG_ARGS, songKey(song.id).key.toString("hex")]))
    .digest("hex")
    .slice(0, 12);
  const file = path.join(cacheFolder, `${song.id}-${recipe}.mp4`);
  let pending = building.get(file);
  if (!pending) {
    pending = readFile(file).catch(async () => {
      await build(song, file);
      return readFile(file);
    });
    pending.catch(() => building.delete(file));
    building.set(file, pending);
  }
  return pending;
}

/** Builds the encrypted files of the named songs ahead of their first request, one at a time (the rooms stay on demand). */
export async function buildProtectedSongs() {
  for (const song of songs) {
    if (!roomSongIds.includes(song.id)) await protectedSongFile(song);
  }
}
