/** One timed line of lyrics: seconds from the start of the track and its words. */
export interface LyricLine {
  time: number;
  text: string;
}

/**
 * The lyrics service's notices that a song has no sung words: "此歌曲为(没有填词的)纯音乐",
 * "纯音乐，请(您)欣赏" with any commas or spaces between, and "没有填词的纯音乐".
 */
export const instrumentalPattern = /此歌曲为(?:没有填词的)?纯音乐|纯音乐[，,\s]*请您?欣赏|没有填词的纯音乐/i;

// mm:ss, mm:ss.xx, mm:ss.xxx or mm:ss:xx in square brackets; anything else is not a time tag.
const TIME_TAG = /\[(\d{2}):(\d{2})(?:[.:](\d{2,3}))?\]/g;

function tagSeconds(minutes: string, seconds: string, fraction: string | undefined): number {
  const millis = fraction ? Number(fraction.padEnd(3, "0")) : 0;
  return Number(minutes) * 60 + Number(seconds) + millis / 1000;
}

/** Turns LRC text into timed lines, sorted by time (equal times keep their order). */
export function parseLrc(text: string | null | undefined): LyricLine[] {
  if (!text) return [];
  const lines: LyricLine[] = [];
  for (const raw of text.split("\n")) {
    const line = raw.trim();
    if (!line) continue;
    const times = [...line.matchAll(TIME_TAG)].map((m) => tagSeconds(m[1], m[2], m[3]));
    if (times.length === 0) continue;
    const words = line.replace(TIME_TAG, "").trim();
    if (!words || instrumentalPattern.test(words)) continue;
    for (const time of times) lines.push({ time, text: words });
  }
  // Array.prototype.sort is stable, so equal times stay in order of appearance.
  return lines.sort((a, b) => a.time - b.time);
}

/**
 * The line that belongs to the playback time: the last one at or before it, or
 * the first line while the time lies before every line; -1 without lines.
 */
export function currentLineIndex(lines: readonly LyricLine[], playbackTime: number): number {
  if (lines.length === 0) return -1;
  let index = 0;
  for (let i = 0; i < lines.length; i++) {
    if (lines[i].time <= playbackTime) index = i;
    else break;
  }
  return index;
}
