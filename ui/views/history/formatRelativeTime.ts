/**
 * How long ago a play happened, from its time in seconds since the epoch:
 * English for "en", Chinese for any other language. `nowSeconds` is the clock.
 */
export function formatRelativeTime(
  playedAt: number,
  language: string,
  nowSeconds: number = Math.floor(Date.now() / 1000),
): string {
  const age = Math.max(0, Math.floor(nowSeconds - playedAt));
  const en = language === "en";
  if (age < 60) return en ? "Just now" : "刚刚";
  if (age < 3600) return `${Math.floor(age / 60)}${en ? "m ago" : " 分钟前"}`;
  if (age < 86400) return `${Math.floor(age / 3600)}${en ? "h ago" : " 小时前"}`;
  return `${Math.floor(age / 86400)}${en ? "d ago" : " 天前"}`;
}
