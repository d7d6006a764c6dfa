import { fetchLyrics as fetchQqLyrics, fetchLyricsTranslation, type LyricsRequest } from "../../foundation/hostCommands";
import { parseLrc, type LyricLine } from "./lrc";

// Found lyrics for the page's lifetime, by track id and whole-second duration.
const cache = new Map<string, LyricLine[]>();
// Their translations, by the same key: no lines for a song the host says has none.
const translations = new Map<string, LyricLine[]>();

function wholeSeconds(duration: number | null | undefined): number | null {
  return typeof duration === "number" && Number.isFinite(duration) && duration > 0 ? Math.round(duration) : null;
}

export function lyricsCacheKey(trackId: string, duration: number | null | undefined): string {
  return `${trackId.trim()}_${wholeSeconds(duration) ?? "any"}`;
}

/** The track's lyrics where a lookup has already found them, read at once; undefined otherwise. */
export function cachedLyrics(trackId: string, duration: number | null | undefined): LyricLine[] | undefined {
  return cache.get(lyricsCacheKey(trackId, duration));
}

type HostLookup = (request: LyricsRequest) => Promise<string | null>;

/** Timed lines from `store`, else from the host; no lines are kept only with `keepNone`. */
async function lookUp(
  store: Map<string, LyricLine[]>,
  ask: HostLookup,
  keepNone: boolean,
  [trackId, title, artist, duration]: [string, string, string, (number | null)?],
): Promise<LyricLine[]> {
  const id = trackId.trim();
  const name = title.trim();
  if (!id || !name) return [];
  const key = lyricsCacheKey(id, duration);
  const cached = store.get(key);
  if (cached) return cached;
  const lines = parseLrc(await ask({ trackId: id, title: name, artist: artist.trim(), duration: wholeSeconds(duration) }));
  if (keepNone || lines.length > 0) store.set(key, lines);
  return lines;
}

/**
 * The track's timed lyrics: from the cache, else from the host's lyrics lookup.
 * A track without an id or a title has none; empty results are not cached.
 */
export function fetchLyrics(trackId: string, title: string, artist: string, duration?: number | null): Promise<LyricLine[]> {
  return lookUp(cache, fetchQqLyrics, false, [trackId, title, artist, duration]);
}

/** The translation of the track's lyrics where it was asked for before (no lines: there is none); undefined otherwise. */
export function cachedTranslation(trackId: string, duration: number | null | undefined): LyricLine[] | undefined {
  return translations.get(lyricsCacheKey(trackId, duration));
}

/**
 * The translation of the track's lyrics as timed lines, no lines when they
 * have none: from the cache, else from the host. Both answers are kept for
 * the page's lifetime; a failure is not.
 */
export function fetchTranslation(trackId: string, title: string, artist: string, duration?: number | null): Promise<LyricLine[]> {
  return lookUp(translations, fetchLyricsTranslation, true, [trackId, title, artist, duration]);
}

/** Forgets every cached entry (a page reload does the same). */
export function clearLyricsCache(): void {
  cache.clear();
  translations.clear();
}
