import { describe, expect, it, vi } from "vitest";
import { installFakeHost } from "../test/fakes/fakeHost";
import { PreferenceStore, STORE_CHANGE_EVENT, STORE_FILE } from "./preferenceStore";

const TOKEN = "user-token-секрет-令牌";

function hostWithFile(content: Record<string, unknown>) {
  const host = installFakeHost();
  host.shellStore.files.set(STORE_FILE, JSON.stringify(content));
  return host;
}

describe("PreferenceStore inside the shell", () => {
  it("answers from local storage before the file loads, then from the file", async () => {
    localStorage.setItem("app_debug_mode_enabled", "true");
    localStorage.setItem("app_playback_volume", "123");
    localStorage.setItem("app_theme_mode", "light");
    const host = hostWithFile({ app_theme_mode: "dark", musicUserToken: TOKEN });
    const release = host.hold("shell_store_load");
    const store = new PreferenceStore();
    const loaded = store.load();

    expect(store.isReady()).toBe(false);
    expect(store.get("app_debug_mode_enabled")).toBe(true);
    expect(store.get("app_playback_volume")).toBe(123);
    expect(store.get("app_theme_mode")).toBe("light");
    expect(store.get("musicUserToken")).toBeNull();

    const early = store.getAsync("musicUserToken");
    release();
    await loaded;
    expect(await early).toBe(TOKEN);
    expect(store.isReady()).toBe(true);
    expect(store.get("app_theme_mode")).toBe("dark");
    expect(localStorage.getItem("app_theme_mode")).toBe("dark");
  });

  it("keeps credentials out of local storage and unreadable in the file", async () => {
    const host = installFakeHost();
    const store = new PreferenceStore();
    await store.load();
    await store.set("developerToken", TOKEN);
    await store.set("app_language", "en");

    expect(store.get("developerToken")).toBe(TOKEN);
    expect(localStorage.getItem("developerToken")).toBeNull();
    const fileText = host.shellStore.files.get(STORE_FILE) ?? "";
    expect(fileText).not.toContain(TOKEN);
    expect(JSON.parse(fileText).app_language).toBe("en");

    const reloaded = new PreferenceStore();
    await reloaded.load();
    expect(reloaded.get("developerToken")).toBe(TOKEN);
  });

  it("writes plain leftovers back protected and moves them out of local storage", async () => {
    localStorage.setItem("developerToken", "dev-token-left-in-storage");
    const host = hostWithFile({ musicUserToken: TOKEN, userStorefront: "us" });
    const store = new PreferenceStore();
    expect(localStorage.getItem("developerToken")).toBe("dev-token-left-in-storage");
    await store.load();

    expect(localStorage.getItem("developerToken")).toBeNull();
    expect(store.get("developerToken")).toBe("dev-token-left-in-storage");
    expect(store.get("musicUserToken")).toBe(TOKEN);
    const fileText = host.shellStore.files.get(STORE_FILE) ?? "";
    expect(fileText).not.toContain(TOKEN);
    expect(fileText).not.toContain("dev-token-left-in-storage");
    expect(JSON.parse(fileText).userStorefront).toBe("us");
  });

  it("becomes ready with local storage when the file fails to load, and later writes reject at the shell", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    localStorage.setItem("app_language", "en");
    const host = installFakeHost();
    host.failCommand("shell_store_load", "读取存储文件失败: permission denied");
    const store = new PreferenceStore();
    const waiter = store.getAsync("app_language");
    const notified = vi.fn();
    store.subscribe(notified);
    await store.load();

    expect(await waiter).toBe("en");
    expect(notified).toHaveBeenCalledTimes(1);
    await expect(store.set("app_theme_mode", "light")).rejects.toBe("存储文件尚未加载: app_store.json");
    expect(store.get("app_theme_mode")).toBe("light");
    expect(localStorage.getItem("app_theme_mode")).toBe("light");
  });

  it("notifies synchronously on set and remove, before the save", async () => {
    const host = installFakeHost();
    const store = new PreferenceStore();
    await store.load();
    const seen: unknown[] = [];
    const unsubscribe = store.subscribe(() => seen.push(store.get("app_language")));
    const release = host.hold("shell_store_save");

    const saving = store.set("app_language", "en");
    expect(seen).toEqual(["en"]);
    const removing = store.remove("app_language");
    expect(seen).toEqual(["en", null]);
    release();
    await Promise.all([saving, removing]);
    expect(host.shellStore.fileContent(STORE_FILE)).toEqual({});

    unsubscribe();
    await store.set("app_language", "zh-Hans");
    expect(seen).toHaveLength(2);
  });

  it("rejects a write whose save fails, keeping the new value in memory and local storage", async () => {
    const host = installFakeHost();
    const store = new PreferenceStore();
    await store.load();
    host.failCommand("shell_store_save", "写入存储文件失败: disk full");
    await expect(store.set("app_theme_mode", "light")).rejects.toBe("写入存储文件失败: disk full");
    expect(store.get("app_theme_mode")).toBe("light");
    expect(localStorage.getItem("app_theme_mode")).toBe("light");
  });
});

describe("PreferenceStore outside the shell", () => {
  it("is ready at once and keeps values in local storage, JSON or raw text", async () => {
    localStorage.setItem("raw", "not json {");
    const store = new PreferenceStore();
    void store.load();
    expect(store.isReady()).toBe(true);
    expect(store.get("raw")).toBe("not json {");

    await store.set("pinned_playlist_ids", ["p.1", "p.2"]);
    await store.set("userStorefront", "jp");
    expect(localStorage.getItem("pinned_playlist_ids")).toBe('["p.1","p.2"]');
    expect(localStorage.getItem("userStorefront")).toBe("jp");
    await store.set("musicUserToken", TOKEN);
    expect(localStorage.getItem("musicUserToken")).toBeNull();
  });

  it("reads a key written to local storage after loading, and gives the fallback for null or absent values", async () => {
    const store = new PreferenceStore();
    await store.load();
    localStorage.setItem("late", "false");
    expect(store.get("late", true)).toBe(false);
    await store.set("nothing", null);
    expect(store.get("nothing", "fallback")).toBe("fallback");
    expect(store.get("nothing")).toBeNull();
    expect(store.get("absent", 7)).toBe(7);
  });

  it("keeps working when local storage throws", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const store = new PreferenceStore();
    await store.load();
    await store.set("app_language", "en");
    expect(store.get("app_language")).toBe("en");
    expect(store.get("absent", "x")).toBe("x");
  });

  it("takes the value another page wrote once told of it, and tells its listeners", () => {
    localStorage.setItem("app_theme_mode", "light");
    const store = new PreferenceStore();
    expect(store.get("app_theme_mode")).toBe("light");
    const stop = store.followOtherPages();
    const listener = vi.fn();
    window.addEventListener(STORE_CHANGE_EVENT, listener);
    try {
      localStorage.setItem("app_theme_mode", "dark");
      expect(store.get("app_theme_mode")).toBe("light");
      window.dispatchEvent(new StorageEvent("storage", { key: "app_theme_mode" }));
      expect(store.get("app_theme_mode")).toBe("dark");
      expect(listener).toHaveBeenCalledTimes(1);
      stop();
      localStorage.setItem("app_theme_mode", "light");
      window.dispatchEvent(new StorageEvent("storage", { key: "app_theme_mode" }));
      expect(store.get("app_theme_mode")).toBe("dark");
    } finally {
      window.removeEventListener(STORE_CHANGE_EVENT, listener);
    }
  });

  it("sends the change event under the store file's name", async () => {
    const store = new PreferenceStore();
    await store.load();
    const listener = vi.fn();
    window.addEventListener("kv_app_store.json_change", listener);
    await store.set("app_language", "en");
    window.removeEventListener(STORE_CHANGE_EVENT, listener);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
