/** The host's commands other than the store's. Like the store wrappers, none catches. */
import { invoke } from "./bridge";

export interface LyricsRequest {
  trackId: string;
  title: string;
  artist: string;
  /** Whole seconds, or null when unknown. */
  duration: number | null;
}

function lyricsArgs({ trackId, title, artist, duration }: LyricsRequest) {
  return { trackId: trackId.trim(), title: title.trim(), artist: artist.trim(), duration };
}

/** The song's lyrics as LRC text; rejects with the host's text when none are found. */
export function fetchLyrics(request: LyricsRequest): Promise<string> {
  return invoke<string>("fetch_qq_lyrics", lyricsArgs(request));
}

/** The translation of the song's lyrics as LRC text in the same time tags, or null when they have none. */
export function fetchLyricsTranslation(request: LyricsRequest): Promise<string | null> {
  return invoke<string | null>("fetch_lyrics_translation", lyricsArgs(request));
}

/** The newer version's text, or null (or empty) when this version is current. */
export function checkForUpdates(): Promise<string | null> {
  return invoke<string | null>("check_for_updates");
}

/** Downloads and applies the update; on success the host restarts the application. */
export async function applyUpdate(): Promise<void> {
  await invoke("apply_update");
}

/** The release page when the system's package manager installs updates (a package install); null when `applyUpdate` does. */
export function updateReleasePage(): Promise<string | null> {
  return invoke<string | null>("update_release_page");
}

export async function openSoundSettings(): Promise<void> {
  await invoke("open_sound_settings");
}

export async function toggleDevtools(): Promise<void> {
  await invoke("toggle_devtools");
}

/** What the host has to tell the UI once (for example "local-cache-reset"); each notice is answered one time. */
export function takeHostNotices(): Promise<string[]> {
  return invoke<string[]>("take_host_notices");
}

export async function updateTaskbarPlaybackState(isPlaying: boolean, hasTrack: boolean): Promise<void> {
  await invoke("update_taskbar_playback_state", { isPlaying, hasTrack });
}

/** The loaded song as the desktop's media controls show it (seconds; volume 0 to 1). */
export interface NowPlayingReport {
  trackId: string;
  title: string;
  artist: string;
  album: string;
  artworkUrl: string;
  duration: number;
  position: number;
  canGoNext: boolean;
  canGoPrevious: boolean;
  volume: number;
}

export async function updateNowPlaying(report: NowPlayingReport): Promise<void> {
  await invoke("update_now_playing", { ...report });
}
