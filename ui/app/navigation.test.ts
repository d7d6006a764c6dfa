import { describe, expect, it } from "vitest";
import { initialNavigation, isSubViewActive, navigate, panelTransform, viewOf, type NavAction, type Navigation } from "./navigation";

const artist = { id: "1400000001", name: "Mira Solen", genreNames: ["Pop"] };

function run(...actions: NavAction[]): Navigation {
  return actions.reduce(navigate, initialNavigation);
}

describe("navigation", () => {
  it.each<[string, NavAction[], string, boolean]>([
    ["start", [], "browse", false],
    ["search submit", [{ type: "submit-search" }], "search", true],
    ["album over search", [{ type: "submit-search" }, { type: "select-album", id: "a" }], "playlist-detail", true],
    ["artist", [{ type: "submit-search" }, { type: "select-artist", artist }], "artist-detail", true],
    ["lyrics over everything", [{ type: "select-playlist", id: "p" }, { type: "lyrics", open: true }], "lyrics", true],
    ["tab click closes an album", [{ type: "submit-search" }, { type: "select-album", id: "a" }, { type: "tab", tab: "history" }], "history", false],
    ["back from an album returns to search", [{ type: "submit-search" }, { type: "select-album", id: "a" }, { type: "close-detail" }], "search", true],
    ["back from a playlist returns to its tab", [{ type: "tab", tab: "playlists" }, { type: "select-playlist", id: "p.1", isLibrary: true }, { type: "close-detail" }], "playlists", false],
    ["a pinned playlist closes lyrics", [{ type: "lyrics", open: true }, { type: "select-pinned", id: "p.2" }], "playlist-detail", true],
    ["an artist from the player bar closes lyrics", [{ type: "lyrics", open: true }, { type: "select-artist", artist }], "artist-detail", true],
    ["an album of the artist, then back, returns to the artist", [{ type: "select-artist", artist }, { type: "select-album", id: "a", keepArtist: true }, { type: "close-detail" }], "artist-detail", true],
    ["an album from search, then back, returns to search", [{ type: "submit-search" }, { type: "select-artist", artist }, { type: "select-album", id: "a" }, { type: "close-detail" }], "search", true],
    ["a submit closes lyrics and details", [{ type: "select-artist", artist }, { type: "lyrics", open: true }, { type: "submit-search" }], "search", true],
  ])("%s", (_, actions, view, sub) => {
    const nav = run(...actions);
    expect(viewOf(nav)).toBe(view);
    expect(isSubViewActive(nav)).toBe(sub);
  });

  it("keeps one selection at a time and the library flag of a pinned playlist", () => {
    expect(run({ type: "select-album", id: "a" }, { type: "select-playlist", id: "pl.x" })).toMatchObject({
      albumId: null,
      playlist: { id: "pl.x", isLibrary: false },
    });
    expect(run({ type: "select-pinned", id: "p.1" }).playlist).toEqual({ id: "p.1", isLibrary: true });
    expect(run({ type: "select-playlist", id: "p.1" }, { type: "select-album", id: "a" }).playlist).toBeNull();
  });
});

describe("panelTransform", () => {
  it.each([
    ["browse", "history", "playlists", "translate3d(-32px, 0, 0) scale(0.994)"],
    ["history", "browse", "playlists", "translate3d(32px, 0, 0) scale(0.994)"],
    ["browse", "lyrics", "browse", "translate3d(0, 28px, 0) scale(0.98)"],
    ["lyrics", "browse", "lyrics", "translate3d(0, -16px, 0) scale(0.98)"],
    ["browse", "playlists", "search", "translate3d(0, 16px, 0) scale(0.986)"],
    ["search", "playlist-detail", "search", "translate3d(0, 16px, 0) scale(0.986)"],
  ] as const)("panel %s while %s is active (from %s)", (panel, active, previous, transform) => {
    expect(panelTransform(panel, active, previous)).toBe(transform);
  });
});
