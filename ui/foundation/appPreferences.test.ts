import { describe, expect, it } from "vitest";
import { AppPreferences } from "./appPreferences";
import { getPinnedPlaylistIds, togglePinnedPlaylist } from "./pinnedPlaylists";
import { preferenceStore } from "./preferenceStore";

describe("AppPreferences", () => {
  it.each([
    [undefined, 0.5],
    [0, 0.5],
    [-1, 0.5],
    [Number.NaN, 0.5],
    ["0.5", 0.5],
    [2, 1],
    [0.001, 0.01],
    [0.73, 0.73],
  ])("reads a stored volume of %s as %s", async (stored, expected) => {
    if (stored !== undefined) await preferenceStore.set("app_playback_volume", stored);
    expect(AppPreferences.getVolume()).toBe(expected);
  });

  it("stores volumes clamped and ignores 0 or less", async () => {
    await AppPreferences.setVolume(0.4);
    await AppPreferences.setVolume(0);
    await AppPreferences.setVolume(-3);
    expect(preferenceStore.get("app_playback_volume")).toBe(0.4);
    await AppPreferences.setVolume(5);
    expect(preferenceStore.get("app_playback_volume")).toBe(1);
    await AppPreferences.setVolume(0.0001);
    expect(preferenceStore.get("app_playback_volume")).toBe(0.01);
  });

  it.each([
    [undefined, "dark"],
    ["light", "light"],
    ["Light", "dark"],
    ["dark", "dark"],
    ["sepia", "dark"],
    [true, "dark"],
  ])("reads a stored theme of %s as %s", async (stored, expected) => {
    if (stored !== undefined) await preferenceStore.set("app_theme_mode", stored);
    expect(AppPreferences.getThemeMode()).toBe(expected);
  });

  it("stores the theme and switches the root element's class", async () => {
    await AppPreferences.setThemeMode("light");
    expect(preferenceStore.get("app_theme_mode")).toBe("light");
    expect(document.documentElement).not.toHaveClass("dark");
    await AppPreferences.setThemeMode("dark");
    expect(document.documentElement).toHaveClass("dark");
    await preferenceStore.set("app_theme_mode", "light");
    AppPreferences.applyThemeToDocument();
    expect(document.documentElement).not.toHaveClass("dark");
  });

  it("defaults headroom on and debug mode off, and stores both", async () => {
    expect(AppPreferences.isHeadroomEnabled()).toBe(true);
    expect(AppPreferences.isDebugMode()).toBe(false);
    await AppPreferences.setHeadroomEnabled(false);
    await AppPreferences.setDebugMode(true);
    expect(AppPreferences.isHeadroomEnabled()).toBe(false);
    expect(AppPreferences.isDebugMode()).toBe(true);
    expect(localStorage.getItem("app_headroom_enabled")).toBe("false");
  });
});

describe("pinned playlists", () => {
  it("reads a non-list value as no pins", async () => {
    await preferenceStore.set("pinned_playlist_ids", "p.1");
    expect(getPinnedPlaylistIds()).toEqual([]);
  });

  it("appends a new pin and removes an existing one", async () => {
    expect(await togglePinnedPlaylist("p.1")).toEqual(["p.1"]);
    expect(await togglePinnedPlaylist("p.2")).toEqual(["p.1", "p.2"]);
    expect(await togglePinnedPlaylist("p.1")).toEqual(["p.2"]);
    expect(getPinnedPlaylistIds()).toEqual(["p.2"]);
  });
});
