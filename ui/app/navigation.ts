/** Navigation state of the main layout and the view it shows (the views themselves: viewTable.tsx). */

import { tabOrder, type Tab, type ViewName } from "./viewTable";

export interface SelectedPlaylist {
  id: string;
  isLibrary: boolean;
}

export interface SelectedArtist {
  id: string;
  name: string;
  artworkUrl?: string;
  genreNames: string[];
}

/** What is selected over the tabs: a playlist, an album or an artist, and whether the lyrics are open. */
export interface Selection {
  playlist: SelectedPlaylist | null;
  albumId: string | null;
  artist: SelectedArtist | null;
  lyricsOpen: boolean;
}

export interface Navigation extends Selection {
  tab: Tab;
}

export const initialNavigation: Navigation = {
  tab: "browse",
  playlist: null,
  albumId: null,
  artist: null,
  lyricsOpen: false,
};

/** Lyrics first, then an album or playlist, then an artist, else the tab. */
export function viewOf(nav: Navigation): ViewName {
  if (nav.lyricsOpen) return "lyrics";
  if (nav.albumId !== null || nav.playlist !== null) return "playlist-detail";
  if (nav.artist !== null) return "artist-detail";
  return nav.tab;
}

/** A sub-view covers the tabs: a selected album, playlist or artist, or the search results. */
export function isSubViewActive(nav: Navigation): boolean {
  return nav.albumId !== null || nav.playlist !== null || nav.artist !== null || nav.tab === "search";
}

export type NavAction =
  | { type: "tab"; tab: Tab }
  | { type: "select-playlist"; id: string; isLibrary?: boolean }
  | { type: "select-pinned"; id: string }
  /** From the artist view the artist stays selected beneath, so back returns to it. */
  | { type: "select-album"; id: string; keepArtist?: boolean }
  | { type: "select-artist"; artist: SelectedArtist }
  | { type: "close-detail" }
  | { type: "close-artist" }
  | { type: "submit-search" }
  | { type: "lyrics"; open: boolean };

export function navigate(nav: Navigation, action: NavAction): Navigation {
  switch (action.type) {
    case "tab":
      return { ...nav, tab: action.tab, playlist: null, albumId: null, artist: null, lyricsOpen: false };
    case "select-playlist":
      return { ...nav, albumId: null, artist: null, playlist: { id: action.id, isLibrary: action.isLibrary ?? false } };
    case "select-pinned":
      return { ...nav, albumId: null, artist: null, lyricsOpen: false, playlist: { id: action.id, isLibrary: true } };
    case "select-album":
      return { ...nav, albumId: action.id, artist: action.keepArtist ? nav.artist : null, playlist: null };
    case "select-artist":
      // Also from the player bar over the lyrics.
      return { ...nav, artist: action.artist, albumId: null, playlist: null, lyricsOpen: false };
    case "close-detail":
      return { ...nav, albumId: null, playlist: null };
    case "close-artist":
      return { ...nav, artist: null };
    case "submit-search":
      return { ...nav, tab: "search", playlist: null, albumId: null, artist: null, lyricsOpen: false };
    case "lyrics":
      return { ...nav, lyricsOpen: action.open };
  }
}

/** Where an inactive panel waits: its offset and scale, given the active and the previous view. */
export function panelTransform(panel: ViewName, active: ViewName, previous: ViewName): string {
  const panelOrder = tabOrder(panel);
  const activeOrder = tabOrder(active);
  if (panelOrder !== undefined && activeOrder !== undefined && tabOrder(previous) !== undefined) {
    const dx = activeOrder > panelOrder ? -32 : 32;
    return `translate3d(${dx}px, 0, 0) scale(0.994)`;
  }
  if (active === "lyrics") return "translate3d(0, 28px, 0) scale(0.98)";
  if (panel === "lyrics") return "translate3d(0, -16px, 0) scale(0.98)";
  return "translate3d(0, 16px, 0) scale(0.986)";
}
