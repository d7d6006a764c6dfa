/** Typed accessors for the theme, headroom, debug-mode, volume, audio quality and lyrics translation preferences. */
import { PreferenceKeys } from "./preferenceKeys";
import { preferenceStore } from "./preferenceStore";

export type ThemeMode = "light" | "dark";
/** The streams' bitrate: high (256 kbps) unless the user chose standard (64 kbps). */
export type AudioQuality = "high" | "standard";

const MIN_VOLUME = 0.01;
const DEFAULT_VOLUME = 0.5;

function clampVolume(volume: number): number {
  return Math.min(1, Math.max(MIN_VOLUME, volume));
}

export const AppPreferences = {
  getThemeMode(): ThemeMode {
    return preferenceStore.get(PreferenceKeys.themeMode) === "light" ? "light" : "dark";
  },

  setThemeMode(mode: ThemeMode): Promise<void> {
    const stored: ThemeMode = mode === "light" ? "light" : "dark";
    const saved = preferenceStore.set(PreferenceKeys.themeMode, stored);
    AppPreferences.applyThemeToDocument(stored);
    return saved;
  },

  /** Puts the class "dark" on the root element for dark, takes it off for light. */
  applyThemeToDocument(mode?: ThemeMode): void {
    const effective = mode ?? AppPreferences.getThemeMode();
    document.documentElement.classList.toggle("dark", effective === "dark");
  },

  isHeadroomEnabled(): boolean {
    return preferenceStore.get<unknown>(PreferenceKeys.headroomEnabled, true) !== false;
  },

  setHeadroomEnabled(enabled: boolean): Promise<void> {
    return preferenceStore.set(PreferenceKeys.headroomEnabled, enabled);
  },

  getAudioQuality(): AudioQuality {
    return preferenceStore.get(PreferenceKeys.audioQuality) === "standard" ? "standard" : "high";
  },

  setAudioQuality(quality: AudioQuality): Promise<void> {
    return preferenceStore.set(PreferenceKeys.audioQuality, quality === "standard" ? "standard" : "high");
  },

  /** Whether the lyrics view shows a translation under each line where the song has one; on unless turned off. */
  isLyricsTranslationShown(): boolean {
    return preferenceStore.get<unknown>(PreferenceKeys.lyricsTranslation, true) !== false;
  },

  setLyricsTranslationShown(shown: boolean): Promise<void> {
    return preferenceStore.set(PreferenceKeys.lyricsTranslation, shown);
  },

  isDebugMode(): boolean {
    return preferenceStore.get<unknown>(PreferenceKeys.debugModeEnabled, false) === true;
  },

  setDebugMode(enabled: boolean): Promise<void> {
    return preferenceStore.set(PreferenceKeys.debugModeEnabled, enabled);
  },

  /** The stored volume clamped to 0.01..1; 0.5 when it is not a positive number. */
  getVolume(): number {
    const stored = preferenceStore.get(PreferenceKeys.playbackVolume);
    if (typeof stored !== "number" || Number.isNaN(stored) || stored <= 0) return DEFAULT_VOLUME;
    return clampVolume(stored);
  },

  /** Stores the volume clamped to 0.01..1; a volume of 0 or less is not stored. */
  setVolume(volume: number): Promise<void> {
    if (!(volume > 0)) return Promise.resolve();
    return preferenceStore.set(PreferenceKeys.playbackVolume, clampVolume(volume));
  },
};
