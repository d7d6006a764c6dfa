import { expect, it } from "vitest";
import { formatTotalDuration } from "./totalDuration";

const zh = { seconds: "秒", minutes: "分钟", hours: "小时" };
const en = { seconds: "second|seconds", minutes: "minute|minutes", hours: "hour|hours" };

it.each([
  [[], "0 秒", "0 seconds"],
  [[1], "1 秒", "1 second"],
  [[59], "59 秒", "59 seconds"],
  [[60], "1 分钟", "1 minute"],
  [[200, 100, 59], "5 分钟", "5 minutes"],
  [[3599], "59 分钟", "59 minutes"],
  [[3600], "1 小时 0 分钟", "1 hour 0 minutes"],
  [[1800, 1800, 660], "1 小时 11 分钟", "1 hour 11 minutes"],
  [[3600, 3600, 60], "2 小时 1 分钟", "2 hours 1 minute"],
  [[-5, Number.NaN, 120], "2 分钟", "2 minutes"],
])("%j → %s / %s", (durations, zhText, enText) => {
  expect(formatTotalDuration(durations, zh)).toBe(zhText);
  expect(formatTotalDuration(durations, en)).toBe(enText);
});
