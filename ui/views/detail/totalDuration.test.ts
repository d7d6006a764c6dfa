import { expect, it } from "vitest";
import { formatTotalDuration } from "./totalDuration";

const zh = { minutes: "分钟", hours: "小时" };
const en = { minutes: "minutes", hours: "hours" };

it.each([
  [[], "0 分钟", "0 minutes"],
  [[59], "0 分钟", "0 minutes"],
  [[200, 100, 59], "5 分钟", "5 minutes"],
  [[3599], "59 分钟", "59 minutes"],
  [[3600], "1 小时 0 分钟", "1 hours 0 minutes"],
  [[1800, 1800, 600], "1 小时 10 分钟", "1 hours 10 minutes"],
  [[-5, Number.NaN, 120], "2 分钟", "2 minutes"],
])("%j → %s / %s", (durations, zhText, enText) => {
  expect(formatTotalDuration(durations, zh)).toBe(zhText);
  expect(formatTotalDuration(durations, en)).toBe(enText);
});
