import { expect, it } from "vitest";
import { countText } from "./countText";

it.each([
  ["", 1, "song|songs", "1 song"],
  ["", 0, "song|songs", "0 songs"],
  ["", 2, "song|songs", "2 songs"],
  ["Recent", 1, "track|tracks", "Recent 1 track"],
  ["All top songs loaded:", 4, "song|songs", "All top songs loaded: 4 songs"],
  ["共", 1, "首歌曲", "共 1 首歌曲"],
])("%j %d %j → %j", (prefix, count, suffix, text) => {
  expect(countText(prefix, count, suffix)).toBe(text);
});
