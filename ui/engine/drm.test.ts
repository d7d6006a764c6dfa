import { beforeEach, describe, expect, it, vi } from "vitest";

// The router keeps module state, so each test gets fresh modules.
async function freshDrm() {
  vi.resetModules();
  return import("./drm");
}

function fakeNavigator(accepted: string[]) {
  const request = vi.fn(async (keySystem: string) => {
    if (!accepted.includes(keySystem)) throw new DOMException(`${keySystem} unsupported`, "NotSupportedError");
    return { keySystem } as MediaKeySystemAccess;
  });
  return { nav: { requestMediaKeySystemAccess: request } as unknown as Navigator, request };
}

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("parseDrmError", () => {
  it.each([
    { message: "Failed with 0X80072EE2", summary: "PlayReady DRM 激活超时 (2147954402)" },
    { message: "code 2147954402", summary: "PlayReady DRM 激活超时 (2147954402)" },
    { message: "MF PR CdmSession failed: 0x8004c600", summary: "PlayReady DRM 会话创建失败" },
    { message: "mf pr cdmsession failed", summary: null },
    { message: "Something else", summary: null },
  ])("$message", async ({ message, summary }) => {
    const { parseDrmError } = await freshDrm();
    expect(parseDrmError(new Error(message))?.summary ?? null).toBe(summary);
  });

  it("puts the underlying message into the session advice", async () => {
    const { parseDrmError } = await freshDrm();
    expect(parseDrmError({ message: "MF PR CdmSession 0x1" })?.detail).toBe(
      "底层错误：MF PR CdmSession 0x1。请检查系统时间是否准确、代理是否开启 TUN 模式，或确认已安装 Windows 媒体功能包。",
    );
  });
});

describe("key-system router", () => {
  it("refuses Widevine with NotSupportedError and passes PlayReady to the browser", async () => {
    const { installKeySystemRouter } = await freshDrm();
    const { nav, request } = fakeNavigator(["com.microsoft.playready", "com.widevine.alpha"]);
    installKeySystemRouter(nav);
    await expect(nav.requestMediaKeySystemAccess("com.widevine.alpha", [])).rejects.toMatchObject({
      name: "NotSupportedError",
      message: "Widevine not available in WebView2 runtime",
    });
    await expect(nav.requestMediaKeySystemAccess("com.microsoft.playready", [])).resolves.toBeTruthy();
    expect(request.mock.calls.map((c) => c[0])).toEqual(["com.microsoft.playready"]);
  });

  it("lets Widevine through once the pre-warm chose it because PlayReady is missing", async () => {
    const { installKeySystemRouter, prewarmPlayReady } = await freshDrm();
    const { nav } = fakeNavigator(["com.widevine.alpha"]);
    installKeySystemRouter(nav);
    expect(await prewarmPlayReady(nav)).toBe("com.widevine.alpha");
    await expect(nav.requestMediaKeySystemAccess("com.widevine.alpha", [])).resolves.toBeTruthy();
  });
});

describe("prewarmPlayReady", () => {
  it.each([
    { accepted: ["com.microsoft.playready", "com.widevine.alpha"], result: "com.microsoft.playready" },
    { accepted: ["com.apple.fps"], result: "com.apple.fps" },
    { accepted: [], result: null },
  ])("with $accepted offered answers $result", async ({ accepted, result }) => {
    const { prewarmPlayReady } = await freshDrm();
    const { nav, request } = fakeNavigator(accepted);
    expect(await prewarmPlayReady(nav)).toBe(result);
    expect(request.mock.calls[0]).toEqual([
      "com.microsoft.playready",
      [{ initDataTypes: ["cenc"], audioCapabilities: [{ contentType: 'audio/mp4; codecs="mp4a.40.2"' }] }],
    ]);
  });
});

describe("prewarm with a CDM that does not load", () => {
  it("does not count a key system whose MediaKeys cannot be made", async () => {
    const { prewarmPlayReady } = await freshDrm();
    const nav = {
      requestMediaKeySystemAccess: vi.fn(async (keySystem: string) => {
        if (keySystem !== "com.widevine.alpha") throw new DOMException("unsupported", "NotSupportedError");
        return { keySystem, createMediaKeys: () => Promise.reject(new DOMException("Failed to load the CDM", "NotSupportedError")) };
      }),
    } as unknown as Navigator;
    expect(await prewarmPlayReady(nav)).toBeNull();
  });
});

describe("grant listener", () => {
  it("hears the key systems granted to the SDK and each licence applied, not a refused update", async () => {
    const { installDrmSessionHook, installKeySystemRouter, setDrmGrantListener } = await freshDrm();
    const heard: string[] = [];
    setDrmGrantListener({ keySystemGranted: (keySystem) => heard.push(`granted ${keySystem}`), licenceApplied: () => heard.push("licence") });
    const { nav } = fakeNavigator(["org.w3.clearkey"]);
    installKeySystemRouter(nav);
    await nav.requestMediaKeySystemAccess("org.w3.clearkey", []);
    await expect(nav.requestMediaKeySystemAccess("com.apple.fps", [])).rejects.toThrow();
    let accept = true;
    class FakeSession {
      generateRequest() {
        return Promise.resolve();
      }
      update() {
        return accept ? Promise.resolve() : Promise.reject(new DOMException("bad licence", "InvalidAccessError"));
      }
    }
    installDrmSessionHook(FakeSession as unknown as { prototype: MediaKeySession });
    const session = new FakeSession() as unknown as MediaKeySession;
    await session.update(new ArrayBuffer(1));
    accept = false;
    await expect(session.update(new ArrayBuffer(1))).rejects.toThrow("bad licence");
    expect(heard).toEqual(["granted org.w3.clearkey", "licence"]);
  });
});
