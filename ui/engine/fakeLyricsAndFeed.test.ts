/// <reference types="node" />
import { createHash } from "node:crypto";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startFakeServices, type FakeServices } from "../../dev/fake-services/server.mjs";

let services: FakeServices;

beforeAll(async () => {
  services = await startFakeServices();
});
afterAll(async () => {
  await services.close();
});

const get = (path: string) => fetch(`${services.origin}${path}`);

async function desktopSearch(query: string) {
  const body = {
    comm: { ct: "19", cv: "1859", uin: "0" },
    req: {
      method: "DoSearchForQQMusicDesktop",
      module: "music.search.SearchCgiService",
      param: { grp: 1, num_per_page: 10, page_num: 1, query, search_type: 0 },
    },
  };
  const answer = await (await fetch(`${services.origin}/cgi-bin/musicu.fcg`, { method: "POST", body: JSON.stringify(body) })).json();
  return answer.req.data.body.song.list as Array<{ mid: string; title: string; interval: number; singer: Array<{ name: string }> }>;
}

async function lyricOf(mid: string): Promise<string | undefined> {
  return (await (await get(`/lyric/fcgi-bin/fcg_query_lyric_new.fcg?songmid=${mid}&format=json&nobase64=1`)).json()).lyric;
}

// The host's entity table, in its order.
function decoded(text: string): string {
  return [
    ["&apos;", "'"],
    ["&quot;", '"'],
    ["&amp;", "&"],
    ["&#32;", " "],
    ["&#58;", ":"],
    ["&#46;", "."],
    ["&#10;", "\n"],
    ["&#13;", "\r"],
  ].reduce((out, [from, to]) => out.replaceAll(from, to), text);
}

describe("lyrics service", () => {
  it("quick search lists the live decoy before the song, with text ids and one singer", async () => {
    const answer = await (await get(`/splcloud/fcgi-bin/smartbox_new.fcg?${new URLSearchParams({ key: "Morning Tide Mira Solen", format: "json" })}`)).json();
    expect(answer.data.song.itemlist).toEqual([
      expect.objectContaining({ mid: "livefk1000000001", name: "Morning Tide (Live)", singer: "Mira Solen" }),
      expect.objectContaining({ mid: "fk1000000001", name: "Morning Tide", singer: "Mira Solen" }),
    ]);
  });

  it("desktop search reads the query from the request body and answers durations and singer lists", async () => {
    const list = await desktopSearch("Room 11 Ada Vale");
    // "Room 1" is named inside "Room 11" too; the more specific name comes first.
    expect(list.map((c) => c.title)).toEqual(["Room 11 (Live)", "Room 11", "Room 1 (Live)", "Room 1"]);
    expect(list[1]).toEqual({ mid: "fk1000001011", title: "Room 11", interval: 14, singer: [{ name: "Ada Vale" }] });
  });

  it("answers a search that names no song with an empty list", async () => {
    const answer = await (await get("/splcloud/fcgi-bin/smartbox_new.fcg?key=nothing%20here&format=json")).json();
    expect(answer.data.song.itemlist).toEqual([]);
  });

  // One line per turn of the stand-in's arpeggio (eight notes of 0.4 s), as many as start before the song ends.
  it.each([
    ["Morning Tide", "Mira Solen"],
    ["Homeward", "Jun Arata"],
    ["Room 120", "Ada Vale"],
  ])("sends the lyrics of %s entity-encoded, timed to the audio", async (title, artist) => {
    const song = (await desktopSearch(`${title} ${artist}`)).find((c) => c.title === title)!;
    const lyric = (await lyricOf(song.mid))!;
    expect(lyric).not.toMatch(/[ :.\n']/);
    const text = decoded(lyric);
    expect(text.split("\n").slice(0, 2)).toEqual([`[ti:${title}]`, `[ar:${artist}]`]);
    const times = [...text.matchAll(/^\[(\d\d):(\d\d\.\d\d)\]\S/gm)].map((m) => Number(m[1]) * 60 + Number(m[2]));
    expect(times.length).toBe(Math.ceil(song.interval / 3.2));
    times.forEach((t, i) => expect(t).toBeCloseTo(i * 3.2, 2));
  });

  it("answers the live decoy with other lyrics than the song", async () => {
    const [live, studio] = await desktopSearch("Afterglow The Lanterns");
    expect(decoded((await lyricOf(live.mid))!)).toContain("现场");
    expect(decoded((await lyricOf(studio.mid))!)).toContain("After the lights go down");
  });

  it.each(["fk404", "nonsense", ""])("answers no lyric for the unknown song id %j", async (mid) => {
    expect(await lyricOf(mid)).toBeUndefined();
  });
});

describe("update feed", () => {
  // The host reads the feed of its platform's channel.
  const CHANNEL = process.platform === "win32" ? "win" : "linux";
  const FEED_PATH = `/fenwa/${CHANNEL}`;

  it("offers the newer version as a full package whose file matches its size and checksums", async () => {
    const manifest = await (await get(`${FEED_PATH}/releases.${CHANNEL}.json`)).json();
    const full = manifest.Assets.filter((a: { Type: string }) => a.Type === "Full");
    expect(full.map((a: { Version: string }) => a.Version)).toEqual(["0.0.61", "0.0.62"]);
    for (const asset of manifest.Assets) {
      const file = Buffer.from(await (await get(`${FEED_PATH}/${asset.FileName}`)).arrayBuffer());
      expect(file.length).toBe(asset.Size);
      expect(createHash("sha256").update(file).digest("hex")).toBe(asset.SHA256);
      expect(createHash("sha1").update(file).digest("hex")).toBe(asset.SHA1);
    }
    expect((await get(`${FEED_PATH}/Fenwa-9.9.9-full.pkg`)).status).toBe(404);
  });

  it("points the host's settings at itself", () => {
    expect(services.env).toEqual({
      FENWA_LYRICS_BASE: services.origin,
      FENWA_LYRICS_API_BASE: services.origin,
      FENWA_UPDATE_FEED_BASE: `${services.origin}${FEED_PATH}`,
      FENWA_TOKEN_SERVICE_BASE: services.origin,
      FENWA_API_BASE: `${services.origin}/v1`,
      FENWA_MUSICKIT_SCRIPT_URL: `${services.origin}/musickit/v3/musickit.js`,
      FENWA_LISTENBRAINZ_BASE: `${services.origin}/listenbrainz`,
      FENWA_LASTFM_API_BASE: `${services.origin}/lastfm`,
      FENWA_LASTFM_AUTH_PAGE: `${services.origin}/lastfm/api/auth/`,
    });
  });
});
