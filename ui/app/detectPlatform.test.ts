import { describe, expect, it, vi } from "vitest";
import { detectPlatform } from "./detectPlatform";

describe("detectPlatform", () => {
  it.each([
    ["Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)", "ios"],
    ["Mozilla/5.0 (Linux; Android 14; Pixel 8)", "android"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/130.0", "windows"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["MOZILLA/5.0 (X11; LINUX X86_64)", "linux"],
  ])("%s → %s", (agent, platform) => {
    expect(detectPlatform(agent)).toBe(platform);
  });

  it("raises for an empty or unknown user agent", () => {
    expect(() => detectPlatform("")).toThrow("无法识别当前运行平台: User-Agent 字符串为空");
    expect(() => detectPlatform("Nokia3310")).toThrow("无法识别当前运行平台: Nokia3310");
  });

  it("reads the navigator without an argument and raises without one", () => {
    expect(detectPlatform()).toBe("linux"); // jsdom's user agent names Linux
    vi.spyOn(window, "navigator", "get").mockReturnValue(undefined as unknown as Navigator);
    expect(() => detectPlatform()).toThrow("当前运行环境缺少 window.navigator 对象，无法识别运行平台");
  });
});
