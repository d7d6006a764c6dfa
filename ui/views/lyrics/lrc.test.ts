import { describe, expect, it } from "vitest";
import { currentLineIndex, instrumentalPattern, parseLrc } from "./lrc";

describe("parseLrc", () => {
  it("reads every tag form and pads fractions on the right", () => {
    const text = [
      "[00:01]plain",
      "[00:02.50]two digits",
      "[00:03.05]leading zero",
      "[00:04.123]three digits",
      "[00:05:50]colon separator",
    ].join("\r\n");
    expect(parseLrc(text)).toEqual([
      { time: 1, text: "plain" },
      { time: 2.5, text: "two digits" },
      { time: 3.05, text: "leading zero" },
      { time: 4.123, text: "three digits" },
      { time: 5.5, text: "colon separator" },
    ]);
  });

  it("gives one line per tag and sorts them, keeping the order of equal times", () => {
    const lines = parseLrc("[01:15.50]chorus\n[00:12.34][01:15.50]  verse  \n");
    expect(lines).toEqual([
      { time: 12.34, text: "verse" },
      { time: 75.5, text: "chorus" },
      { time: 75.5, text: "verse" },
    ]);
  });

  it.each([
    ["one-digit fraction", "[00:05.5]words"],
    ["one-digit minutes", "[1:02.50]words"],
    ["tag without words", "[00:10]"],
    ["metadata", "[ar:Someone]"],
    ["no tag", "just words"],
    ["instrumental notice", "[00:01.00]此歌曲为没有填词的纯音乐，请您欣赏"],
  ])("skips a line with %s", (_, line) => {
    expect(parseLrc(`${line}\n[00:20.00]kept`)).toEqual([{ time: 20, text: "kept" }]);
  });

  it("gives nothing for empty input or a song of notices only", () => {
    expect(parseLrc("")).toEqual([]);
    expect(parseLrc(null)).toEqual([]);
    expect(parseLrc("[00:00.00]纯音乐, 请欣赏\n[ti:Song]")).toEqual([]);
  });
});

describe("instrumentalPattern", () => {
  it.each([
    ["此歌曲为纯音乐", true],
    ["此歌曲为没有填词的纯音乐", true],
    ["纯音乐，请欣赏", true],
    ["纯音乐 ,， 请您欣赏", true],
    ["纯音乐请欣赏", true],
    ["这是没有填词的纯音乐哦", true],
    ["纯音乐", false],
    ["请欣赏", false],
    ["纯音乐。请欣赏", false],
  ])("%s → %s", (text, matches) => {
    expect(instrumentalPattern.test(text)).toBe(matches);
  });
});

describe("currentLineIndex", () => {
  const lines = parseLrc("[00:15.00]a\n[00:20.00]b\n[00:30.00]c");

  it.each([
    [0, 0],
    [14.99, 0],
    [20, 1],
    [29.999, 1],
    [30, 2],
    [500, 2],
  ])("at %s s highlights line %s", (time, index) => {
    expect(currentLineIndex(lines, time)).toBe(index);
  });

  it("has no current line without lines", () => {
    expect(currentLineIndex([], 10)).toBe(-1);
  });
});
