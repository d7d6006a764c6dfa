import { describe, expect, it } from "vitest";
import { parseLrc } from "./lrc";
import { withTranslations } from "./translation";

const paired = (lyric: string, translation: string) =>
  withTranslations(parseLrc(lyric), parseLrc(translation)).map(({ time, text, translation }) => [time, text, translation]);

describe("withTranslations", () => {
  it.each([
    {
      what: "each line takes the translation of its own time tag, whatever the order",
      lyric: "[00:01.00]one\n[00:02.50]two\n[00:04.00]three",
      translation: "[00:04.00]三\n[00:01.00]一\n[00:02.500]二",
      expected: [
        [1, "one", "一"],
        [2.5, "two", "二"],
        [4, "three", "三"],
      ],
    },
    {
      what: "a line repeated under two tags is translated at both; lines of one time pair in order",
      lyric: "[00:01.00][00:09.00]chorus\n[00:05.00]a\n[00:05.00]b",
      translation: "[00:01.00][00:09.00]副歌\n[00:05.00]甲\n[00:05.00]乙",
      expected: [
        [1, "chorus", "副歌"],
        [5, "a", "甲"],
        [5, "b", "乙"],
        [9, "chorus", "副歌"],
      ],
    },
    {
      what: "untranslated marks, repeats and translations at no line's time are left out",
      lyric: "[00:01.00]one\n[00:02.00]OK\n[00:03.00]three\n[00:04.00]four",
      translation: "[00:01.00]//\n[00:02.00]OK\n[00:03.01]三\n[00:07.00]七",
      expected: [
        [1, "one", undefined],
        [2, "OK", undefined],
        [3, "three", undefined],
        [4, "four", undefined],
      ],
    },
  ])("$what", ({ lyric, translation, expected }) => {
    expect(paired(lyric, translation)).toEqual(expected);
  });
});
