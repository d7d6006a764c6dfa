/** Every preference key the UI reads or writes. */
export const PreferenceKeys = {
  language: "app_language",
  themeMode: "app_theme_mode",
  headroomEnabled: "app_headroom_enabled",
  playbackVolume: "app_playback_volume",
  audioQuality: "app_audio_quality",
  debugModeEnabled: "app_debug_mode_enabled",
  lyricsTranslation: "app_lyrics_translation",
  developerToken: "developerToken",
  musicUserToken: "musicUserToken",
  userStorefront: "userStorefront",
  pinnedPlaylistIds: "pinned_playlist_ids",
  pendingSignIn: "pending_sign_in",
} as const;

export type PreferenceKey = (typeof PreferenceKeys)[keyof typeof PreferenceKeys];

/** Keys holding credentials: never mirrored to local storage, protected in the store file. */
export const CREDENTIAL_KEYS: ReadonlySet<string> = new Set([PreferenceKeys.developerToken, PreferenceKeys.musicUserToken]);

export function isCredentialKey(key: string): boolean {
  return CREDENTIAL_KEYS.has(key);
}
