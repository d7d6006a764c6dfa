import { describe, expect, it, vi } from "vitest";
import { handleDeepLink, startDeepLinkHandling } from "./deepLinks";
import { toast } from "./components/toast";
import { en } from "./i18n/en";
import { zhHans } from "./i18n/zhHans";
import { PreferenceKeys } from "./preferenceKeys";
import { preferenceStore } from "./preferenceStore";
import { beginSignIn, SIGN_IN_STATE_MS } from "./signInState";
import { installFakeHost } from "../test/fakes/fakeHost";

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("handleDeepLink", () => {
  it.each([
    ["fenwa://auth?token=abc%20def&x=1&state=S", ["abc def"]],
    ["fenwa:callback?token=t1&state=S", ["t1"]],
    ["fenwa://auth?token=&state=S", []],
    ["fenwa://auth?state=S", []],
    ["https://example.com/?token=abc&state=S", []],
    ["FENWA-x://auth?token=abc&state=S", []],
  ])("%s signs in with %j", async (url, tokens) => {
    const error = vi.spyOn(console, "error");
    const state = await beginSignIn();
    const setUserToken = vi.fn().mockResolvedValue(undefined);
    await handleDeepLink(url.replace("state=S", `state=${state}`), setUserToken);
    expect(setUserToken.mock.calls.map(([token]) => token)).toEqual(tokens);
    expect(error).not.toHaveBeenCalled();
  });

  it("refuses a link no sign-in asked for, with a notice in the app's language and without its token in the log", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const notice = vi.spyOn(toast, "warning");
    const setUserToken = vi.fn().mockResolvedValue(undefined);
    await preferenceStore.set(PreferenceKeys.language, "zh-Hans");
    const now = Date.now();
    const cases: [string, () => Promise<string | null>][] = [
      ["no sign-in started", async () => "0123456789abcdef0123456789abcdef"],
      ["no state in the link", async () => (await beginSignIn(), null)],
      ["another state", async () => (await beginSignIn(), "0123456789abcdef0123456789abcdef")],
      ["a state used once already", async () => {
        const state = await beginSignIn();
        await handleDeepLink(`fenwa://auth?token=first&state=${state}`, setUserToken);
        return state;
      }],
      ["a state past its ten minutes", async () => beginSignIn(now - SIGN_IN_STATE_MS - 1)],
    ];
    for (const [what, stateOf] of cases) {
      await preferenceStore.remove(PreferenceKeys.pendingSignIn);
      const state = await stateOf();
      await handleDeepLink(`fenwa://auth?token=forced${state ? `&state=${state}` : ""}`, setUserToken);
      expect(setUserToken, what).not.toHaveBeenCalledWith("forced");
    }
    expect(setUserToken.mock.calls).toEqual([["first"]]);
    expect(notice).toHaveBeenCalledTimes(cases.length);
    expect(notice).toHaveBeenLastCalledWith(zhHans.auth.unaskedLink);
    await preferenceStore.set(PreferenceKeys.language, "en");
    await handleDeepLink("fenwa://auth?token=forced", setUserToken);
    expect(notice).toHaveBeenLastCalledWith(en.auth.unaskedLink);
    expect(JSON.stringify(warn.mock.calls)).not.toContain("forced");
  });

  it("logs a malformed URL or a failed sign-in and carries on", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await handleDeepLink("not a url", vi.fn());
    const state = await beginSignIn();
    await handleDeepLink(`fenwa://auth?token=bad&state=${state}`, vi.fn().mockRejectedValue(new Error("invalid token")));
    expect(error).toHaveBeenCalledTimes(2);
    expect(error.mock.calls.map(([text]) => text)).toEqual(["Deep Link 解析异常:", "Deep Link 解析异常:"]);
  });
});

describe("startDeepLinkHandling", () => {
  it("signs in from the start-up links and from links delivered while running", async () => {
    const started = await beginSignIn();
    const host = installFakeHost({ startupDeepLinks: [`fenwa://auth?token=startup&state=${started}`] });
    const setUserToken = vi.fn().mockResolvedValue(undefined);
    const unsubscribe = await startDeepLinkHandling(setUserToken);
    await flush();
    const running = await beginSignIn();
    host.emit("deep-link://new-url", [`fenwa://auth?token=running&state=${running}`]);
    await flush();
    unsubscribe?.();
    const late = await beginSignIn();
    host.emit("deep-link://new-url", [`fenwa://auth?token=late&state=${late}`]);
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
