import { describe, expect, it, vi } from "vitest";
import { handleDeepLink, startDeepLinkHandling } from "./deepLinks";
import { installFakeHost } from "../test/fakes/fakeHost";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("handleDeepLink", () => {
  it.each([
    ["fenwa://auth?token=abc%20def&x=1", ["abc def"]],
    ["fenwa:callback?token=t1", ["t1"]],
    ["fenwa://auth?token=", []],
    ["fenwa://auth", []],
    ["https://example.com/?token=abc", []],
    ["FENWA-x://auth?token=abc", []],
  ])("%s signs in with %j", async (url, tokens) => {
    const error = vi.spyOn(console, "error");
    const setUserToken = vi.fn().mockResolvedValue(undefined);
    await handleDeepLink(url, setUserToken);
    expect(setUserToken.mock.calls.map(([token]) => token)).toEqual(tokens);
    expect(error).not.toHaveBeenCalled();
  });

  it("logs a malformed URL or a failed sign-in and carries on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await handleDeepLink("not a url", vi.fn());
    await handleDeepLink("fenwa://auth?token=bad", vi.fn().mockRejectedValue(new Error("invalid token")));
    expect(error).toHaveBeenCalledTimes(2);
    expect(error.mock.calls.map(([text]) => text)).toEqual(["Deep Link 解析异常:", "Deep Link 解析异常:"]);
  });
});

describe("startDeepLinkHandling", () => {
  it("signs in from the start-up links and from links delivered while running", async () => {
    const host = installFakeHost({ startupDeepLinks: ["fenwa://auth?token=startup"] });
    const setUserToken = vi.fn().mockResolvedValue(undefined);
    const unsubscribe = await startDeepLinkHandling(setUserToken);
    host.emit("deep-link://new-url", ["fenwa://auth?token=running"]);
    unsubscribe?.();
    host.emit("deep-link://new-url", ["fenwa://auth?token=late"]);
    await flush();
    expect(setUserToken.mock.calls).toEqual([["startup"], ["running"]]);
  });

  it("ignores an empty start-up list", async () => {
    installFakeHost({ startupDeepLinks: [] });
    const setUserToken = vi.fn();
    await startDeepLinkHandling(setUserToken);
    expect(setUserToken).not.toHaveBeenCalled();
  });

  it("warns twice outside the shell and signs in with nothing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const setUserToken = vi.fn();
    expect(await startDeepLinkHandling(setUserToken)).toBeNull();
    expect(warn.mock.calls.map(([text]) => text)).toEqual(["[DeepLink] 注册 onOpenUrl 失败:", "[DeepLink] getCurrent 失败:"]);
    expect(setUserToken).not.toHaveBeenCalled();
  });
});
