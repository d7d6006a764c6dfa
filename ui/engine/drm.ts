// DRM inside the web view: a router for the SDK's key-system requests (it is
// steered to PlayReady), a hook that recognises licence-request failures and
// notes the licences applied, and the pre-warm that asks for a key system
// once at start-up.
//
// PlayReady comes first. A web view without it (WebKitGTK, headless Chromium)
// is offered Widevine and then FairPlay; when none is available the pre-warm
// says so instead of failing, and the engine still browses and plays previews.

export interface DrmErrorRecord {
  summary: string;
  detail: string;
}

export const PLAYREADY = "com.microsoft.playready";
export const WIDEVINE = "com.widevine.alpha";
export const FAIRPLAY = "com.apple.fps";

type RequestAccess = (keySystem: string, configs: MediaKeySystemConfiguration[]) => Promise<MediaKeySystemAccess>;

const AAC_IN_MP4 = 'audio/mp4; codecs="mp4a.40.2"';
const PREWARM_CONFIGS: Record<string, MediaKeySystemConfiguration[]> = {
  [PLAYREADY]: [{ initDataTypes: ["cenc"], audioCapabilities: [{ contentType: AAC_IN_MP4 }] }],
  [WIDEVINE]: [{ initDataTypes: ["cenc"], audioCapabilities: [{ contentType: AAC_IN_MP4 }] }],
  [FAIRPLAY]: [{ initDataTypes: ["sinf", "skd"], audioCapabilities: [{ contentType: AAC_IN_MP4 }] }],
};

let reporter: ((record: DrmErrorRecord) => void) | null = null;

/** What the SDK obtained: key-system access (the key system's name), and a licence applied to a key session. */
export interface DrmGrantListener {
  keySystemGranted(keySystem: string): void;
  licenceApplied(): void;
}
let grantListener: DrmGrantListener | null = null;
let browserRequest: RequestAccess | null = null;
/** The key system the pre-warm settled on when PlayReady was refused. */
let fallbackKeySystem: string | null = null;

export function setDrmErrorReporter(callback: (record: DrmErrorRecord) => void): void {
  reporter = callback;
}

export function setDrmGrantListener(listener: DrmGrantListener): void {
  grantListener = listener;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return String(error);
}

export function parseDrmError(error: unknown): DrmErrorRecord | null {
  const message = messageOf(error);
  const lower = message.toLowerCase();
  if (lower.includes("2147954402") || lower.includes("0x80072ee2")) {
    return {
      summary: "PlayReady DRM 激活超时 (2147954402)",
      detail:
        "Windows PlayReady 首次激活连接微软服务器超时（WinHTTP 不走普通系统代理）。请临时关闭代理（直连）或开启代理 TUN 模式后重试；若仍失败可删除 C:\\ProgramData\\Microsoft\\PlayReady\\mspr.hds 后重试。",
    };
  }
  if (message.includes("MF PR CdmSession")) {
    return {
      summary: "PlayReady DRM 会话创建失败",
      detail: `底层错误：${message}。请检查系统时间是否准确、代理是否开启 TUN 模式，或确认已安装 Windows 媒体功能包。`,
    };
  }
  return null;
}

/** Wraps the browser's key-system request: Widevine is refused so the SDK uses PlayReady. */
export function installKeySystemRouter(nav: Navigator): void {
  const original = nav.requestMediaKeySystemAccess;
  if (typeof original !== "function") return;
  browserRequest = original.bind(nav);
  const request = browserRequest;
  nav.requestMediaKeySystemAccess = async (keySystem: string, configs: MediaKeySystemConfiguration[]) => {
    console.log("[DRM Router] 正在请求 KeySystem:", keySystem);
    if (keySystem.toLowerCase().includes("widevine") && fallbackKeySystem !== WIDEVINE) {
      console.warn("[DRM Router] WebView2 缺少 Widevine 二进制支持，触发标准 NotSupportedError 引导降级到 PlayReady");
      throw new DOMException("Widevine not available in WebView2 runtime", "NotSupportedError");
    }
    try {
      const access = await request(keySystem, configs);
      console.log("[DRM Router] KeySystem 握手成功:", keySystem);
      grantListener?.keySystemGranted(keySystem);
      return access;
    } catch (error) {
      console.warn("[DRM Router] KeySystem 握手拒绝:", keySystem, error);
      throw error;
    }
  };
}

/**
 * Wraps licence-request generation so that recognised failures reach the
 * reporter, and the licence update so that an applied licence is noted.
 */
export function installDrmSessionHook(sessionClass: { prototype: MediaKeySession } | undefined): void {
  const proto = sessionClass?.prototype;
  if (!proto || typeof proto.generateRequest !== "function") return;
  const update = proto.update;
  if (typeof update === "function") {
    proto.update = function (this: MediaKeySession, ...args: Parameters<MediaKeySession["update"]>) {
      return update.apply(this, args).then(() => grantListener?.licenceApplied());
    };
  }
  const original = proto.generateRequest;
  proto.generateRequest = function generateRequest(this: MediaKeySession, ...args: Parameters<MediaKeySession["generateRequest"]>) {
    return original.apply(this, args).catch((error: unknown) => {
      const record = parseDrmError(error);
      if (record) {
        console.error("[DRM Session Error]", record.summary, error);
        reporter?.(record);
      }
      throw error;
    });
  };
}

/**
 * Access alone does not load the CDM (Chromium grants Widevine for any file
 * it was handed): making MediaKeys does, and fails for a module that does not
 * load. An access without createMediaKeys (a test's) counts as loaded.
 */
async function cdmLoads(access: MediaKeySystemAccess): Promise<boolean> {
  if (typeof access?.createMediaKeys !== "function") return true;
  try {
    await access.createMediaKeys();
    return true;
  } catch (error) {
    console.warn("[DRM Prewarm] CDM 未能加载:", access.keySystem, error);
    return false;
  }
}

/**
 * Asks once for PlayReady access (then Widevine, then FairPlay), each with a
 * CDM that loads. Resolves with the key system that answered, or null when
 * the web view offers none.
 */
export async function prewarmPlayReady(nav: Navigator = navigator): Promise<string | null> {
  const request: RequestAccess | null =
    browserRequest ?? (typeof nav.requestMediaKeySystemAccess === "function" ? nav.requestMediaKeySystemAccess.bind(nav) : null);
  if (!request) {
    console.warn("[DRM Prewarm] 当前 Web 视图不支持加密媒体扩展，仅可播放试听片段");
    return null;
  }
  try {
    if (!(await cdmLoads(await request(PLAYREADY, PREWARM_CONFIGS[PLAYREADY])))) throw new Error("PlayReady CDM did not load");
    console.log("[DRM Prewarm] PlayReady CDM 环境预热就绪");
    return PLAYREADY;
  } catch (playReadyError) {
    for (const keySystem of [WIDEVINE, FAIRPLAY]) {
      try {
        if (!(await cdmLoads(await request(keySystem, PREWARM_CONFIGS[keySystem])))) continue;
        fallbackKeySystem = keySystem;
        console.warn("[DRM Prewarm] PlayReady 不可用，改用", keySystem, playReadyError);
        return keySystem;
      } catch {
        // try the next key system
      }
    }
    console.warn("[DRM Prewarm] 当前 Web 视图不支持 PlayReady、Widevine 或 FairPlay，仅可播放试听片段", playReadyError);
    return null;
  }
}

