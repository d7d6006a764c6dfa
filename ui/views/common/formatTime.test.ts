import { expect, it } from "vitest";
import { formatTime } from "./formatTime";

it.each([
  [187, "3:07"],
  [3725, "62:05"],
  [59.9, "0:59"],
  [60, "1:00"],
  [0.4, "0:00"],
  [0, "0:00"],
  [-1, "0:00"],
  [Number.NaN, "0:00"],
  [Number.POSITIVE_INFINITY, "0:00"],
  [undefined, "0:00"],
  [null, "0:00"],
])("formatTime(%s) = %s", (seconds, text) => {
  expect(formatTime(seconds)).toBe(text);
});
