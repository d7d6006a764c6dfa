// The full-length songs of the MusicKit stand-in's protected path: each
// song's tone encoded by ffmpeg as AAC in fragmented MP4, then encrypted with
// CENC (AES-CTR, ./cenc.mjs) under a key of its own, which only the ClearKey
// licence route hands out. The same AAC, left clear, is a song's clear stream
// once the songs play at full length (lengthenSongs()).
//
// The files are built on first request and kept in build/fake-media/ at the
// repository root (never committed), or the folder useMediaFolder() names; a
// file's name carries a digest of everything it is made from, so a change
// rebuilds it.

import { spawn } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdir, readFile, rename, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { roomSongIds, songs } from "../fixtures/catalog.mjs";
import { encryptFragmentedMp4 } from "./cenc.mjs";
import { makeToneWav, toneSeed } from "./tone.mjs";

let cacheFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../build/fake-media");

/** Keeps the built files in `folder` from now on (a scratch folder of the caller's, which removes it). */
export function useMediaFolder(folder) {
  cacheFolder = folder;
}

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

const clearAac = (song) => runFfmpeg(FFMPEG_ARGS, makeToneWav(song.durationInMillis / 1000, toneSeed(song)));

async function writeAtomically(file, bytes) {
  const partial = `${file}.${randomBytes(4).toString("hex")}.part`;
  await mkdir(path.dirname(file), { recursive: true });
  try {
    await writeFile(partial, bytes);
    await rename(partial, file);
  } finally {
    await rm(partial, { force: true });
  }
}

const building = new Map();

/** The file `make(song)` builds, named by the song and a digest of `recipe`: built once, then read from the cache. */
function cachedSongFile(song, kind, recipe, make) {
  const digest = createHash("sha256")
    .update(JSON.stringify([kind, song.id, song.durationInMillis, toneSeed(song), FFMPEG_ARGS, ...recipe]))
    .digest("hex")
    .slice(0, 12);
  const file = path.join(cacheFolder, `${song.id}-${digest}.mp4`);
  let pending = building.get(file);
  if (!pending) {
    pending = readFile(file).catch(async () => {
      await writeAtomically(file, await make(song));
      return readFile(file);
    });
    pending.catch(() => building.delete(file));
    building.set(file, pending);
  }
  return pending;
}

/** The song's encrypted fragmented MP4. */
export function protectedSongFile(song) {
  const { key } = songKey(song.id);
  return cachedSongFile(song, "protected", [key.toString("hex")], async () => encryptFragmentedMp4(await clearAac(song), songKey(song.id)));
}

/** The song's clear AAC in fragmented MP4. */
export function clearSongFile(song) {
  return cachedSongFile(song, "clear", [], clearAac);
}

/** Builds the encrypted files of the named songs ahead of their first request, one at a time (the rooms stay on demand). */
export async function buildProtectedSongs() {
  for (const song of songs) {
    if (!roomSongIds.includes(song.id)) await protectedSongFile(song);
  }
}
