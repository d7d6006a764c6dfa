import { BrowserOpenError } from "./browserOpenError";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeDeveloperKey, makeDeveloperKey, signDeveloperToken } from "../../dev/fake-services/lib/developer-tokens.mjs";
import { startFakeServices, type FakeServices } from "../../dev/fake-services/server.mjs";
import type { PlaylistDetails } from "../data/catalogTypes";
import { en } from "../foundation/i18n/en";
import { formatStatus, type StatusDescriptor } from "../foundation/i18n/formatStatus";
import { AppPreferences } from "../foundation/appPreferences";
import { PreferenceKeys } from "../foundation/preferenceKeys";
import { preferenceStore } from "../foundation/preferenceStore";
import { installFakeHost, uninstallFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { installDrmSessionHook } from "./drm";
import { MusicKitService } from "./musicKitService";
import { PlaybackSessionManager } from "./playbackSession";
import { RECOVERY_SNAPSHOT_KEY, type RecoveryEnvironment } from "./recovery";
import { FakeMusicKit, installMusicKitGlobal } from "../test/fakes/fakeMusicKit";
import { memoryStore, tracks } from "../test/fakes/fixtures";

let services: FakeServices;
let host: FakeHost;
let engine: FakeMusicKit;

const USER_TOKEN = "fake-music-user-token";

function recoveryEnv(storage = new Map<string, string>()): RecoveryEnvironment {
  const store = {
    getItem: (k: string) => storage.get(k) ?? null,
    setItem: (k: string, v: string) => void storage.set(k, v),
    removeItem: (k: string) => void storage.delete(k),
  } as Storage;
  return { storage: () => store, reload: vi.fn(), now: () => Date.now() };
}

function createService(env = recoveryEnv(), initRetryFirstMs = 60_000) {
  const service = new MusicKitService(new PlaybackSessionManager(memoryStore()), { recovery: env, initRetryFirstMs });
  const statuses: StatusDescriptor[] = [];
  service.subscribe(() => {
    const last = statuses[statuses.length - 1];
    if (JSON.stringify(last) !== JSON.stringify(service.getSnapshot().statusDescriptor)) statuses.push(service.getSnapshot().statusDescriptor);
  });
  return { service, statuses };
}

function offerKeySystems(...accepted: string[]) {
  Object.defineProperty(navigator, "requestMediaKeySystemAccess", {
    configurable: true,
    value: vi.fn(async (keySystem: string) => {
      if (!accepted.includes(keySystem)) throw new DOMException(`${keySystem} unsupported`, "NotSupportedError");
      return {} as MediaKeySystemAccess;
    }),
  });
}

beforeAll(async () => {
  services = await startFakeServices();
});
afterAll(async () => {
  await services.close();
});

beforeEach(async () => {
  host = installFakeHost({ settings: { tokenServiceBase: services.origin, apiBase: `${services.origin}/v1` } });
  await preferenceStore.load();
  engine = new FakeMusicKit();
  installMusicKitGlobal(engine);
  offerKeySystems("com.microsoft.playready");
  vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  services.reset();
  uninstallFakeHost();
  delete window.MusicKit;
  delete (navigator as { requestMediaKeySystemAccess?: unknown }).requestMediaKeySystemAccess;
});

describe("init", () => {
  it("on a first start fetches and stores the developer token and waits for sign-in", async () => {
    const { service, statuses } = createService();
    await service.init();
    expect(statuses).toEqual([
      { key: "preparingDevToken" },
      { key: "initializingEngine" },
      { key: "engineReadyWaitAuth", params: { storefront: "US" } },
    ]);
    expect(service.isReady).toBe(true);
    expect(service.isAuthorized).toBe(false);
    expect(preferenceStore.get(PreferenceKeys.developerToken)).toMatch(/^eyJ[\w-]+\.[\w-]+\.[\w-]+$/);
    expect(window.MusicKit?.getInstance()).toBe(engine);
    expect(engine.volume).toBeCloseTo(0.5 * 0.89125);
  });

  it.each([
    { name: "an error status", setup: () => services.failRoute("/api/token", 503), message: "获取 Developer Token 失败: HTTP 503" },
    {
      name: "an answer without a token",
      setup: () => {
        services.options.developerToken = "";
      },
      message: "获取 Developer Token 失败: 响应未包含有效 token",
    },
  ])("fails on $name from the token service", async ({ setup, message }) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const saved = services.options.developerToken;
    setup();
    const { service } = createService();
    await service.init();
    services.options.developerToken = saved;
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "initFailed", params: { message } });
    expect(service.getSnapshot().error).toBe(message);
    expect(service.isReady).toBe(false);
    expect(service.isInitializing).toBe(false);
    expect(logged).toHaveBeenCalledWith("[MusicKitService init]", expect.any(Error));
  });

  it("fails after about 6.1 s when the SDK script never loads", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    delete window.MusicKit;
    await preferenceStore.set(PreferenceKeys.developerToken, "stored-token");
    vi.useFakeTimers();
    const { service } = createService();
    const done = service.init();
    await vi.advanceTimersByTimeAsync(6000);
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "initializingEngine" });
    await vi.advanceTimersByTimeAsync(100);
    await done;
    expect(service.getSnapshot().statusDescriptor).toEqual({
      key: "initFailed",
      params: { message: "MusicKit.js 脚本加载超时，请检查网络连接" },
    });
  });

  it("retries a failed start after 2, 4, 8 ... seconds, at most a minute apart", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    delete window.MusicKit;
    await preferenceStore.set(PreferenceKeys.developerToken, "stored-token");
    vi.useFakeTimers();
    const { service, statuses } = createService(recoveryEnv(), 2000);
    const attempts = () => statuses.filter((s) => typeof s === "object" && s.key === "initializingEngine").length;
    const first = service.init();
    await vi.advanceTimersByTimeAsync(6100); // the SDK never loads
    await first;
    const waits = [2000, 4000, 8000, 16_000, 32_000, 60_000, 60_000];
    for (const [i, wait] of waits.entries()) {
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(attempts()).toBe(i + 1);
      await vi.advanceTimersByTimeAsync(1 + 6100); // the retry starts, and fails again
    }
    expect(attempts()).toBe(waits.length + 1);
  });

  it("with a stored account does not wait for the storefront, and adopts a changed one afterwards", async () => {
    await preferenceStore.set(PreferenceKeys.musicUserToken, USER_TOKEN);
    await preferenceStore.set(PreferenceKeys.userStorefront, "us");
    services.state.storefront = "jp";
    const { service } = createService();
    const notified = vi.fn();
    await service.init();
    service.subscribe(notified);
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "engineReadyAuth", params: { storefront: "US" } });
    await vi.waitFor(() => expect(service.storefrontId).toBe("jp"));
    expect(preferenceStore.get(PreferenceKeys.userStorefront)).toBe("jp");
    expect(notified).toHaveBeenCalled();
  });

  it("with a stored account stays ready when the background storefront check fails", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await preferenceStore.set(PreferenceKeys.musicUserToken, USER_TOKEN);
    await preferenceStore.set(PreferenceKeys.userStorefront, "gb");
    services.failRoute("/v1/me/storefront", 500);
    const { service } = createService();
    await service.init();
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "engineReadyAuth", params: { storefront: "GB" } });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith("[Silent storefront sync]", expect.any(Error)));
    expect(service.storefrontId).toBe("gb");
  });

  const cdm = { version: "4.10.2830.0", library: "/home/u/.mozilla/firefox/p/gmp-widevinecdm/4.10.2830.0/libwidevinecdm.so", source: "firefox" };
  it.each([
    { name: "WebKitGTK, without encrypted media", offered: null, engine: "webkitgtk" as const, widevine: false, signedIn: false, status: "engineReadyPreviewOnlyWebView" },
    { name: "WebKitGTK, a CDM found for the other engine", offered: null, engine: "webkitgtk" as const, widevine: false, cdm, signedIn: true, status: "engineReadyPreviewOnlyWebView" },
    { name: "no key system and no CDM on the host", offered: [], engine: "chromium" as const, widevine: false, signedIn: true, status: "engineReadyPreviewOnly" },
    { name: "a CDM given to the engine that did not load", offered: [], engine: "chromium" as const, widevine: true, cdm, signedIn: true, status: "engineReadyPreviewOnlyCdmFailed" },
    { name: "Widevine, not signed in", offered: ["com.widevine.alpha"], engine: "chromium" as const, widevine: true, cdm, signedIn: false, status: "engineReadyWaitAuth" },
    { name: "Widevine, signed in", offered: ["com.widevine.alpha"], engine: "chromium" as const, widevine: true, cdm, signedIn: true, status: "engineReadyFullLength" },
  ])("completes with $name, so browsing and previews still work", async ({ offered, engine, widevine, cdm: found, signedIn, status }) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    if (offered === null) delete (navigator as { requestMediaKeySystemAccess?: unknown }).requestMediaKeySystemAccess;
    else offerKeySystems(...offered);
    uninstallFakeHost();
    host = installFakeHost({
      settings: { tokenServiceBase: services.origin, apiBase: `${services.origin}/v1`, webEngine: engine, widevine, widevineCdm: found },
    });
    await preferenceStore.load();
    if (signedIn) {
      await preferenceStore.set(PreferenceKeys.musicUserToken, USER_TOKEN);
      await preferenceStore.set(PreferenceKeys.userStorefront, "us");
    }
    const { service } = createService();
    await service.init();
    expect(service.isReady).toBe(true);
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: status, params: { storefront: "US" } });
  });

  it("after a recovery reload plays on from the snapshot", async () => {
    await preferenceStore.set(PreferenceKeys.musicUserToken, USER_TOKEN);
    await preferenceStore.set(PreferenceKeys.userStorefront, "us");
    const storage = new Map([
      [
        RECOVERY_SNAPSHOT_KEY,
        JSON.stringify({
          sourceTracks: tracks("a", "b"),
          queueTracks: tracks("a", "b"),
          currentIndex: 1,
          mode: "order",
          isStation: false,
          currentTrack: tracks("b")[0],
          playbackTime: 1.5,
          timestamp: Date.now() - 5000,
        }),
      ],
    ]);
    const { service } = createService(recoveryEnv(storage));
    await service.init();
    await vi.waitFor(() => expect(service.getSnapshot().isPlaying).toBe(true));
    expect(engine.callsTo("setQueue")[0][0]).toEqual({ songs: ["a", "b"], startPosition: 1, startPlaying: true });
    expect(engine.callsTo("seekToTime")).toEqual([]);
    expect(storage.has(RECOVERY_SNAPSHOT_KEY)).toBe(false);
  });

  it("shows the queue of the last run, not playing", async () => {
    await host.bridge.invoke("db_set_sync_meta", {
      key: "fenwa:playback_session",
      value: JSON.stringify({ queueTracks: tracks("a", "b"), currentIndex: 1, playbackTime: 30 }),
    });
    const service = new MusicKitService(
      new PlaybackSessionManager({
        read: (key) => host.bridge.invoke("db_get_sync_meta", { key }) as Promise<string | null>,
        write: async () => {},
      }),
    );
    await service.init();
    await vi.waitFor(() => expect(service.getSnapshot().currentTrack?.id).toBe("b"));
    expect(service.getSnapshot().isPlaying).toBe(false);
    expect(service.playbackTime).toBe(30);
    expect(engine.callsTo("setQueue")).toEqual([]);
  });
});

describe("the volume", () => {
  it("comes back as the store file holds it, not as an older copy in local storage", async () => {
    localStorage.setItem(PreferenceKeys.playbackVolume, "0.2");
    host.shellStore.files.set("app_store.json", JSON.stringify({ [PreferenceKeys.playbackVolume]: 0.95 }));
    const loading = preferenceStore.load();
    const { service } = createService();
    await loading;
    await service.init();
    expect(service.getSnapshot().volume).toBe(0.95);
    expect(engine.volume).toBeCloseTo(0.95 * 0.89125);
  });
});

describe("audio quality", () => {
  it("plays at the high bitrate unless the setting says standard, also on the running engine", async () => {
    const { service } = createService();
    await service.init();
    expect(engine.bitrate).toBe(256);
    await AppPreferences.setAudioQuality("standard");
    expect(engine.bitrate).toBe(64);
    await AppPreferences.setAudioQuality("high");
    expect(engine.bitrate).toBe(256);
  });
});

describe("signing in and out", () => {
  it("ignores a token of white space", async () => {
    const { service, statuses } = createService();
    await service.setUserToken("   ");
    expect(service.isAuthorized).toBe(false);
    expect(statuses).toEqual([]);
  });

  it("signs in with a valid token and ends with the account's storefront", async () => {
    const { service } = createService();
    await service.init();
    await service.setUserToken(`  ${USER_TOKEN} `);
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "accountAuthorized", params: { storefront: "US" } });
    expect(service.isAuthorized).toBe(true);
    expect(preferenceStore.get(PreferenceKeys.musicUserToken)).toBe(USER_TOKEN);
    expect(preferenceStore.get(PreferenceKeys.userStorefront)).toBe("us");
    expect(engine.musicUserToken).toBe(USER_TOKEN);
    expect(localStorage.getItem(PreferenceKeys.musicUserToken)).toBeNull();
  });

  it("rejects a token the web API refuses, stays signed out and says why", async () => {
    const { service } = createService();
    await service.init();
    const message = "探测用户 Storefront 失败: HTTP 403";
    await expect(service.setUserToken("bogus")).rejects.toThrow(message);
    expect(service.isAuthorized).toBe(false);
    expect(service.userToken).toBeNull();
    expect(preferenceStore.get(PreferenceKeys.musicUserToken)).toBeNull();
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "signInFailed", params: { message } });
  });

  it("signs out: storefront back to us, the SDK signed out, the sign-in screen due", async () => {
    const { service } = createService();
    await service.init();
    await service.setUserToken(USER_TOKEN);
    await service.clearAuth();
    expect(service.isAuthorized).toBe(false);
    expect(service.storefrontId).toBe("us");
    expect(engine.musicUserToken).toBeNull();
    expect(preferenceStore.get(PreferenceKeys.musicUserToken)).toBeNull();
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "engineReadyWaitAuth", params: { storefront: "US" } });
  });

  it("signing out stops the music and leaves nothing loaded", async () => {
    const { service } = createService();
    await service.init();
    await service.setUserToken(USER_TOKEN);
    await service.playQueue(["11", "12", "13"], 0, tracks("11", "12", "13"));
    expect(engine.isPlaying).toBe(true);
    await service.clearAuth();
    expect(engine.isPlaying).toBe(false);
    expect(service.getSnapshot().isPlaying).toBe(false);
    expect(service.getSnapshot().currentTrack).toBeNull();
  });

  it("loads the account's playlists asked for while the engine is still starting", async () => {
    await preferenceStore.set(PreferenceKeys.musicUserToken, USER_TOKEN);
    await preferenceStore.set(PreferenceKeys.userStorefront, "us");
    const { service } = createService();
    const playlists = service.fetchUserPlaylists();
    void service.init();
    expect((await playlists).length).toBeGreaterThan(0);
  });

  it("opens the sign-in page in zh-Hans when no language is given or stored", async () => {
    const { service } = createService();
    await service.openAuthWindow();
    await preferenceStore.set(PreferenceKeys.language, "en");
    await service.openAuthWindow();
    const state = /&state=[0-9a-f]{32}$/;
    expect(host.openedUrls).toEqual([
      expect.stringMatching(new RegExp(`^${services.origin}/login\\?lang=zh-Hans${state.source}`)),
      expect.stringMatching(new RegExp(`^${services.origin}/login\\?lang=en${state.source}`)),
    ]);
    // Each start makes its own state.
    expect(new Set(host.openedUrls.map((url) => new URL(url).searchParams.get("state"))).size).toBe(2);
  });

  it("answers the sign-in address, or a BrowserOpenError carrying it when no browser starts", async () => {
    const { service } = createService();
    const url = await service.openAuthWindow("en");
    expect(url.startsWith(`${services.origin}/login?lang=en&state=`)).toBe(true);
    host.handle("shell_open_url", () => {
      throw new Error("Failed to execute child process “chromium”");
    });
    const failure = await service.openAuthWindow("en").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(BrowserOpenError);
    expect(failure).toMatchObject({ url: expect.stringMatching(/\/login\?lang=en&state=[0-9a-f]{32}$/), message: expect.stringContaining("chromium") });
  });

  it("outside the shell opens the sign-in page in a new tab", async () => {
    uninstallFakeHost();
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    const { service } = createService();
    await service.openAuthWindow("en");
    expect(open).toHaveBeenCalledWith(expect.stringMatching(/\/login\?lang=en&state=[0-9a-f]{32}$/), "_blank", "noopener");
  });
});

describe("the user's own MusicKit key", () => {
  // The host signs with the user's key, which the fake web API accepts here.
  const ownKey = makeDeveloperKey("OWNKEY0001", "TEAM000001");
  const OWN_TOKEN = signDeveloperToken(ownKey);
  const useOwnKey = () => {
    host.ownKey = { keyId: ownKey.keyId, teamId: ownKey.teamId };
    host.handle("musickit_developer_token", () => OWN_TOKEN);
  };
  beforeAll(() => services.acceptDeveloperKey(ownKey.keyId, ownKey.publicKey));

  it("takes the developer token from the host, not the token service, also over a stored one", async () => {
    useOwnKey();
    await preferenceStore.set(PreferenceKeys.developerToken, "token-service-token");
    const { service } = createService();
    await service.init();
    expect(service.developerToken).toBe(OWN_TOKEN);
    expect(preferenceStore.get(PreferenceKeys.developerToken)).toBe(OWN_TOKEN);
    expect(host.callsTo("musickit_developer_token")).toHaveLength(1);
  });

  it("signs in on the host's own page on 127.0.0.1, which closes once signed in", async () => {
    useOwnKey();
    const { service } = createService();
    await service.init();
    await service.openAuthWindow("en");
    expect(host.openedUrls).toEqual([expect.stringMatching(/^http:\/\/127\.0\.0\.1:49152\/login\?lang=en&state=[0-9a-f]{32}$/)]);
    expect(host.ownKeyLoginOpen).toBe(true);
    await service.setUserToken(USER_TOKEN);
    expect(host.ownKeyLoginOpen).toBe(false);
  });

  it("after a key change reconfigures the running engine with the token of the new source", async () => {
    const sdk = installMusicKitGlobal(engine);
    const { service } = createService();
    await service.init();
    const fromService = service.developerToken;
    useOwnKey();
    await service.reloadDeveloperToken();
    expect(sdk.configurations.at(-1)).toMatchObject({ developerToken: OWN_TOKEN });
    host.ownKey = null;
    host.handle("musickit_developer_token", () => {
      throw new Error("no MusicKit key of your own is set");
    });
    await service.reloadDeveloperToken();
    expect(service.developerToken).not.toBe(OWN_TOKEN);
    expect(service.developerToken).toMatch(/^eyJ/);
    expect(fromService).toMatch(/^eyJ/);
  });

  it("replaces a stored developer token that has run out", async () => {
    const expired = signDeveloperToken(fakeDeveloperKey, { now: Math.floor(Date.now() / 1000) - 7200, validity: 3600 });
    await preferenceStore.set(PreferenceKeys.developerToken, expired);
    const { service } = createService();
    await service.init();
    expect(service.isReady).toBe(true);
    expect(service.developerToken).not.toBe(expired);
    expect(preferenceStore.get(PreferenceKeys.developerToken)).toBe(service.developerToken);
  });
});

describe("guards, stations and DRM errors", () => {
  it("guards the catalogue calls by the tokens", async () => {
    const { service } = createService();
    expect(() => service.requireUserTokens()).toThrow("用户未登录或凭据未就绪");
    await preferenceStore.set(PreferenceKeys.developerToken, "dev");
    expect(await service.developerTokenForRequest()).toBe("dev");
  });

  it("a catalogue call made while the developer token is still being fetched says so and waits for it", async () => {
    const { service, statuses } = createService();
    const starting = service.init();
    const album = service.fetchAlbumDetails("1500000001");
    await starting;
    await expect(album).resolves.toMatchObject({ name: "Harbour Lights" });
    expect(statuses).toContainEqual({ key: "devTokenInitializing" });
    expect(formatStatus({ key: "devTokenInitializing" })).toBe("开发者凭据正在初始化中，请稍后刷新");
  });

  it("reads local stations, naming discovery ones, and caches them", async () => {
    await host.bridge.invoke("db_save_playlists", {
      playlists: [
        { id: "ra.1", name: "Discovery Mix", track_count: 0, updated_at: 0 },
        { id: "ra.2", name: "我的电台", track_count: 0, updated_at: 0 },
        { id: "pl.3", name: "Not a station", track_count: 0, updated_at: 0 },
      ],
    });
    const { service } = createService();
    const stations = await service.fetchPersonalStations();
    expect(Object.fromEntries(stations.map((s) => [s.id, s.type]))).toEqual({ "ra.1": "discovery", "ra.2": "personal" });
    host.failCommand("db_get_playlists", "disk gone");
    expect(await service.fetchPersonalStations()).toBe(stations);
  });

  it("shows a recognised DRM session error", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const shown = vi.fn();
    const service = new MusicKitService(new PlaybackSessionManager(memoryStore()), { showDrmError: shown });
    class Session {
      generateRequest(): Promise<void> {
        return Promise.reject(new Error("Failed: 0X80072EE2"));
      }
    }
    installDrmSessionHook(Session as unknown as { prototype: MediaKeySession });
    await expect(new Session().generateRequest()).rejects.toThrow("0X80072EE2");
    expect(service.getSnapshot().error).toBe("PlayReady DRM 激活超时 (2147954402)");
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "playbackError", params: { message: "PlayReady DRM 激活超时 (2147954402)" } });
    expect(shown).toHaveBeenCalledWith(expect.objectContaining({ summary: "PlayReady DRM 激活超时 (2147954402)" }));
  });

  it("says while a song plays whether in full (a licence was applied for it) or as a preview", async () => {
    const { service } = createService();
    class Session {
      generateRequest(): Promise<void> {
        return Promise.resolve();
      }
      update(): Promise<void> {
        return Promise.resolve();
      }
    }
    installDrmSessionHook(Session as unknown as { prototype: MediaKeySession });
    const [first, second] = tracks("a", "b");
    service.player.currentTrack = first;
    service.player.setStatus({ key: "playing" });
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "playingPreview" });
    await new Session().update();
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "playingFullLength" });
    expect(service.getSnapshot().statusDescriptor).toBe(service.getSnapshot().statusDescriptor); // one value: renders compare it
    service.player.currentTrack = second;
    service.notify();
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "playingPreview" });
    service.player.setStatus({ key: "paused" });
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "paused" });
  });
});

describe("playing playlists", () => {
  beforeEach(async () => {
    await host.bridge.invoke("db_save_playlists", {
      playlists: [{ id: "pl.c", name: "Cached", track_ids: JSON.stringify(["11", "12", "13"]), track_count: 3, updated_at: 0 }],
    });
  });

  it("plays the locally cached list from the start position", async () => {
    const { service } = createService();
    await service.init();
    await service.playPlaylist("pl.c", false, 1);
    expect(engine.callsTo("setQueue")).toEqual([[{ songs: ["11", "12", "13"], startPosition: 1, startPlaying: true }]]);
    expect(service.getSnapshot().playbackSession.context).toEqual({ type: "playlist", id: "pl.c", isLibrary: false });
  });

  it("lets a newer request win while the cache is still being read", async () => {
    const { service } = createService();
    await service.init();
    const first = service.playPlaylist("pl.c");
    await service.playPlaylist("pl.other", false, 0, false, tracks("x", "y"));
    await first;
    expect(engine.callsTo("setQueue")).toEqual([[{ songs: ["x", "y"], startPosition: 0, startPlaying: true }]]);
  });

  it.each([
    {
      kind: "an album whose songs are still being fetched",
      hold: (service: MusicKitService, held: Promise<PlaylistDetails>) => {
        vi.spyOn(service, "fetchAlbumDetails").mockReturnValue(held);
        return service.playAlbum("al.1");
      },
    },
    {
      kind: "a playlist whose cached copy is still being read",
      hold: (service: MusicKitService, held: Promise<PlaylistDetails>) => {
        vi.spyOn(service, "getCachedPlaylist").mockReturnValue(held);
        return service.playPlaylist("pl.c", false, 0, true);
      },
    },
  ])("a song started meanwhile wins over $kind", async ({ hold }) => {
    const { service } = createService();
    await service.init();
    let release!: (details: PlaylistDetails) => void;
    const held = new Promise<PlaylistDetails>((resolve) => (release = resolve));
    const older = hold(service, held);
    await service.playSong("room3");
    release({ tracks: tracks("m1", "m2") } as PlaylistDetails);
    await older;
    expect(engine.callsTo("setQueue")).toEqual([[{ song: "room3", startPlaying: true }]]);
    expect(service.getSnapshot().currentTrack?.id).toBe("room3");
    expect(service.getSnapshot().playbackMode).toBe("order");
  });

  it("without any tracks plays the playlist by id", async () => {
    const { service } = createService();
    await service.init();
    await service.playPlaylist("pl.unknown", true, undefined, true);
    expect(engine.callsTo("setQueue")).toEqual([[{ playlist: "pl.unknown", startPosition: 0, startPlaying: true }]]);
    expect(service.getSnapshot().playbackMode).toBe("shuffle");
  });
});

describe("developer token failures", () => {
  const HARBOUR = "1500000001";

  it.each([
    { name: "a catalogue request", request: (s: MusicKitService) => s.fetchAlbumDetails(HARBOUR).then((d) => d.name) },
    { name: "the storefront check of a sign-in", request: (s: MusicKitService) => s.setUserToken(USER_TOKEN).then(() => s.storefrontId) },
  ])("a 401 to $name fetches a new developer token once and retries once", async ({ request }) => {
    const { service } = createService();
    await service.init();
    const fresh = services.rotateDeveloperToken();
    const configured = (window.MusicKit as unknown as { configurations: Array<{ developerToken: string }> }).configurations;
    await expect(request(service)).resolves.toBeTruthy();
    expect(service.developerToken).toBe(fresh);
    expect(preferenceStore.get(PreferenceKeys.developerToken)).toBe(fresh);
    expect(configured.at(-1)?.developerToken).toBe(fresh);
  });

  it.each([
    { name: "accepts a new one", refuseNew: false },
    { name: "refuses the new one too", refuseNew: true },
  ])("a stored token the engine refuses at start is replaced once; then the start $name", async ({ refuseNew }) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await preferenceStore.set(PreferenceKeys.developerToken, "stale-token");
    const sdk = installMusicKitGlobal(engine);
    const accept = sdk.configure;
    sdk.configure = async (options) => {
      const { developerToken } = options as { developerToken: string };
      if (developerToken === "stale-token" || refuseNew) throw new Error("UNAUTHORIZED: Developer token refused: HTTP 401");
      return accept(options);
    };
    const { service } = createService();
    await service.init();
    expect(service.isReady).toBe(!refuseNew);
    expect(preferenceStore.get(PreferenceKeys.developerToken)).toMatch(/^eyJ/);
    expect(sdk.configurations.map((o) => (o as { developerToken: string }).developerToken)).toEqual(
      refuseNew ? [] : [preferenceStore.get(PreferenceKeys.developerToken)],
    );
    if (refuseNew) expect(service.getSnapshot().error).toBe("UNAUTHORIZED: Developer token refused: HTTP 401");
  });

  it("a 401 for the user while the catalogue takes the token says a subscription is needed, fetching no token", async () => {
    await preferenceStore.set(PreferenceKeys.musicUserToken, USER_TOKEN);
    await preferenceStore.set(PreferenceKeys.userStorefront, "us");
    const { service } = createService();
    await service.init();
    const token = service.developerToken;
    services.failRoute("/v1/me/library/playlists", 401);
    await expect(service.fetchUserPlaylists()).rejects.toThrow("HTTP 401");
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "subscriptionNeeded" });
    expect(service.developerToken).toBe(token);
  });

  it("a search that gets no answer says the network failed, not that nothing was found", async () => {
    const { service } = createService();
    await service.init();
    vi.spyOn(globalThis, "fetch").mockRejectedValueOnce(new TypeError("Failed to fetch"));
    await expect(service.searchCatalog("harbour")).rejects.toThrow("网络连接失败，请检查网络连接");
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "networkUnavailable" });
    expect(formatStatus(service.getSnapshot().statusDescriptor, en.status)).toBe("Network connection failed. Check your connection");
  });

  it("gives up after one new token when the API still refuses", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const { service } = createService();
    await service.init();
    services.rotateDeveloperToken();
    services.failRoute("/api/token", 503);
    await expect(service.fetchAlbumDetails(HARBOUR)).rejects.toThrow("HTTP 401");
  });

  it("a start that failed on the network is retried by itself and by the next request, naming the cause", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    services.failRoute("/api/token", 503);
    const { service } = createService(recoveryEnv(), 50);
    await service.init();
    const cause = "获取 Developer Token 失败: HTTP 503";
    expect(service.getSnapshot().statusDescriptor).toEqual({ key: "initFailed", params: { message: cause } });
    // A view's Retry while the service still fails: the text names the cause.
    await expect(service.fetchAlbumDetails(HARBOUR)).rejects.toThrow(`开发者凭据未就绪: ${cause}`);
    services.reset();
    await vi.waitFor(() => expect(service.isReady).toBe(true), { timeout: 3000 });
    expect((await service.fetchAlbumDetails(HARBOUR)).name).toBe("Harbour Lights");
  });
});
