/// <reference types="node" />
// The songs of real length the playing benchmark plays: a file of its own, as
// lengthening the songs holds for the whole process.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { fakeDeveloperToken } from "../../dev/fake-services/lib/developer-tokens.mjs";
import { lengthenSongs, startFakeServices, useMediaFolder, type FakeServices } from "../../dev/fake-services/server.mjs";

const SECONDS = 240;
let services: FakeServices;
let folder: string;

beforeAll(async () => {
  folder = mkdtempSync(path.join(os.tmpdir(), "fenwa-long-songs-"));
  useMediaFolder(folder);
  lengthenSongs(SECONDS);
  services = await startFakeServices();
});
afterAll(async () => {
  await services.close();
  rmSync(folder, { recursive: true, force: true });
});

const get = (route: string) => fetch(`${services.origin}${route}`, { headers: { Authorization: `Bearer ${fakeDeveloperToken()}` } });

/** The seconds of AAC audio in `bytes`, as ffprobe reads them. */
function aacSeconds(bytes: Buffer, name: string): number {
  const file = path.join(folder, name);
  writeFileSync(file, bytes);
  const probe = JSON.parse(execFileSync("ffprobe", ["-v", "error", "-show_entries", "stream=codec_name:format=duration", "-of", "json", file], { encoding: "utf8" }));
  expect(probe.streams.map((stream: { codec_name: string }) => stream.codec_name)).toEqual(["aac"]);
  return Number(probe.format.duration);
}

it("serves every song at its full length as AAC, clear and protected, with a catalogue length to match", async () => {
  const answer = await (await get("/fake-musickit/resolve?songs=1000000001")).json();
  const [item] = answer.data;
  expect(item.attributes.durationInMillis).toBe(SECONDS * 1000);
  expect(item.assetURL).toBe(`${services.origin}/fake-media/songs/1000000001.m4a`);
  for (const [url, name] of [
    [item.assetURL, "clear.mp4"],
    [item.protectedAssetURL, "protected.mp4"],
  ]) {
    const response = await fetch(url);
    expect(response.headers.get("content-type")).toBe("audio/mp4");
    expect(aacSeconds(Buffer.from(await response.arrayBuffer()), name)).toBeGreaterThan(SECONDS - 1);
  }
  // The built files went to the folder asked for.
  expect(readdirSync(folder).filter((file) => file.startsWith("1000000001-"))).toHaveLength(2);
  const album = await (await get("/v1/catalog/us/albums/1500000001")).json();
  expect(album.data[0].relationships.tracks.data.map((song: { attributes: { durationInMillis: number } }) => song.attributes.durationInMillis)).toEqual(
    [SECONDS * 1000, SECONDS * 1000, SECONDS * 1000, SECONDS * 1000],
  );
});
