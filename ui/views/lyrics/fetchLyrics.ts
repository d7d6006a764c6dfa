import { fetchLyrics as fetchQqLyrics, fetchLyricsTranslation } from "../../foundation/hostCommands";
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

/**
 * The track's timed lyrics: from the cache, else from the host's lyrics lookup.
 * A track without an id or a title has none; empty results are not cached.
 */
export async function fetchLyrics(
  trackId: string,
  title: string,
  artist: string,
  duration?: number | null,
): Promise<LyricLine[]> {
  const id = trackId.trim();
  const name = title.trim();
  if (!id || !name) return [];
  const cached = cachedLyrics(id, duration);
  if (cached) return cached;
  const text = await fetchQqLyrics({ trackId: id, title: name, artist: artist.trim(), duration: wholeSeconds(duration) });
  const lines = parseLrc(text);
  if (lines.length > 0) cache.set(lyricsCacheKey(id, duration), lines);
  return lines;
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
export async function fetchTranslation(
  trackId: string,
  title: string,
  artist: string,
  duration?: number | null,
): Promise<LyricLine[]> {
  const id = trackId.trim();
  const name = title.trim();
  if (!id || !name) return [];
  const cached = cachedTranslation(id, duration);
  if (cached) return cached;
  const text = await fetchLyricsTranslation({ trackId: id, title: name, artist: artist.trim(), duration: wholeSeconds(duration) });
  const lines = parseLrc(text);
  translations.set(lyricsCacheKey(id, duration), lines);
  return lines;
}

/** Forgets every cached entry (a page reload does the same). */
export function clearLyricsCache(): void {
  cache.clear();
  translations.clear();
}
