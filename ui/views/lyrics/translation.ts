import type { LyricLine } from "./lrc";

/** A lyric line as the view shows it: its words and, where the song has one, their translation under them. */
export interface ShownLine extends LyricLine {
  translation?: string;
}

// The lyrics service's mark for a line it has not translated.
const UNTRANSLATED = "//";

const millis = (seconds: number) => Math.round(seconds * 1000);

/**
 * Each line with the translation line of the same time tag. Lines of equal
 * time take the translations of that time in order. A translation line
 * without a lyric line at its time is dropped, and so is one that only repeats
 * its line or marks it untranslated.
 */
export function withTranslations(lines: readonly LyricLine[], translation: readonly LyricLine[]): ShownLine[] {
  const byTime = new Map<number, string[]>();
  for (const { time, text } of translation) {
    const at = byTime.get(millis(time));
    if (at) at.push(text);
    else byTime.set(millis(time), [text]);
  }
  return lines.map((line) => {
    const text = byTime.get(millis(line.time))?.shift();
    return text && text !== UNTRANSLATED && text !== line.text ? { ...line, translation: text } : line;
  });
}
