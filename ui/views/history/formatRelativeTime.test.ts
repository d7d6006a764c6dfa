import { expect, it } from "vitest";
import { formatRelativeTime } from "./formatRelativeTime";

const NOW = 1_800_000_000;

it.each([
  [0, "Just now", "刚刚"],
  [59, "Just now", "刚刚"],
  [60, "1m ago", "1 分钟前"],
  [3599, "59m ago", "59 分钟前"],
  [3600, "1h ago", "1 小时前"],
  [86399, "23h ago", "23 小时前"],
  [86400, "1d ago", "1 天前"],
  [25 * 3600, "1d ago", "1 天前"],
  [10 * 86400 + 5, "10d ago", "10 天前"],
  [-30, "Just now", "刚刚"],
])("%s s ago reads %s / %s", (age, en, zh) => {
  expect(formatRelativeTime(NOW - age, "en", NOW)).toBe(en);
  expect(formatRelativeTime(NOW - age, "zh-Hans", NOW)).toBe(zh);
  expect(formatRelativeTime(NOW - age, "fr", NOW)).toBe(zh);
});
