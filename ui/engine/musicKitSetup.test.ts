import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, uninstallFakeHost } from "../test/fakes/fakeHost";
import { applyStorefront, loadMusicKitScript, requestUserStorefront } from "./musicKitSetup";
import type { MusicKitInstance } from "./musicKitTypes";

beforeEach(() => {
  installFakeHost({
    settings: { musicKitScriptUrl: "https://sdk.example/musickit/v3/musickit.js", apiBase: "https://api.example/v1" },
  });
});
afterEach(() => {
  uninstallFakeHost();
  document.head.innerHTML = "";
  vi.unstubAllGlobals();
});

describe("loadMusicKitScript", () => {
  it("adds the SDK script once, async, with the page's nonce, and the connection hints", () => {
    const page = document.createElement("script");
    page.nonce = "n0nce";
    document.head.append(page);
    loadMusicKitScript();
    loadMusicKitScript();
    const sdk = Array.from(document.scripts).filter((s) => s.src === "https://sdk.example/musickit/v3/musickit.js");
    expect(sdk).toHaveLength(1);
    expect(sdk[0].async).toBe(true);
    expect(sdk[0].nonce).toBe("n0nce");
    const hints = Array.from(document.head.querySelectorAll("link")).map((l) => `${l.rel} ${l.getAttribute("href")}`);
    expect(hints).toEqual([
      "dns-prefetch https://sdk.example",
      "preconnect https://api.example",
      "preconnect https://aod.itunes.apple.com",
      "preconnect https://play.itunes.apple.com",
    ]);
  });

  it("adds the script again after it failed to load (the service was out of reach)", () => {
    const sdkScripts = () => Array.from(document.scripts).filter((s) => s.src === "https://sdk.example/musickit/v3/musickit.js");
    loadMusicKitScript();
    const failed = sdkScripts()[0];
    failed.dispatchEvent(new Event("error"));
    loadMusicKitScript();
    expect(sdkScripts()).toHaveLength(1);
    expect(sdkScripts()[0]).not.toBe(failed);
  });
});

describe("requestUserStorefront", () => {
  it.each([
    { status: 401, body: {}, error: "探测用户 Storefront 失败: HTTP 401" },
    { status: 200, body: { data: [] }, error: "探测用户 Storefront 失败: 响应未包含有效区域 ID" },
    { status: 200, body: { data: [{ id: "jp" }] }, result: "jp" },
  ])("answers $status $body", async ({ status, body, error, result }) => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify(body), { status }));
    vi.stubGlobal("fetch", fetchMock);
    const answer = requestUserStorefront("dev", "user");
    if (error) await expect(answer).rejects.toThrow(error);
    else await expect(answer).resolves.toBe(result);
    expect(fetchMock).toHaveBeenCalledWith(
      "https://api.example/v1/me/storefront",
      expect.objectContaining({ headers: { Authorization: "Bearer dev", "Music-User-Token": "user" } }),
    );
  });
});

it("applyStorefront lower-cases the storefront and switches off the SDK's error dialog", () => {
  class Player {}
  const instance = new Player() as unknown as MusicKitInstance;
  applyStorefront(instance, "GB");
  expect(instance.storefrontId).toBe("gb");
  expect(instance._playbackErrorDialog).toBe(false);
  expect((Player.prototype as { _playbackErrorDialog?: boolean })._playbackErrorDialog).toBe(false);
});
