export type Platform = "ios" | "android" | "macos" | "windows" | "linux";

const RULES: ReadonlyArray<[RegExp, Platform]> = [
  [/iphone|ipad|ipod/i, "ios"],
  [/android/i, "android"],
  [/macintosh|mac os x/i, "macos"],
  [/windows/i, "windows"],
  [/linux/i, "linux"],
];

/**
 * The platform the web view runs on, from its user agent. Without an argument
 * the navigator's user agent is read; an explicit empty one, a missing
 * navigator or an unknown user agent raise.
 */
export function detectPlatform(userAgent?: string): Platform {
  let agent = userAgent;
  if (agent === undefined) {
    if (typeof window === "undefined" || !window.navigator) {
      throw new Error("当前运行环境缺少 window.navigator 对象，无法识别运行平台");
    }
    agent = window.navigator.userAgent;
  }
  if (!agent) throw new Error("无法识别当前运行平台: User-Agent 字符串为空");
  const found = RULES.find(([pattern]) => pattern.test(agent));
  if (!found) throw new Error(`无法识别当前运行平台: ${agent}`);
  return found[1];
}
