/** The two languages, the chosen one's resolution, and their tables. */
import { PreferenceKeys } from "../preferenceKeys";
import { preferenceStore } from "../preferenceStore";
import { en } from "./en";
import { zhHans, type TranslationTable } from "./zhHans";

export const LANGUAGES = ["zh-Hans", "en"] as const;
export type Language = (typeof LANGUAGES)[number];
export const DEFAULT_LANGUAGE: Language = "zh-Hans";

export const translations: Record<Language, TranslationTable> = { "zh-Hans": zhHans, en };

export function isLanguage(value: unknown): value is Language {
  return typeof value === "string" && (LANGUAGES as readonly string[]).includes(value);
}

/** The web view's own language, or undefined when it reports none. */
function systemLanguage(): string | undefined {
  return typeof navigator === "undefined" ? undefined : navigator.language || undefined;
}

/**
 * The stored language when it is supported; otherwise detected from the web
 * view's language: any Chinese variant or none at all gives "zh-Hans", anything
 * else "en". The detected language is not stored.
 */
export function resolveLanguage(): Language {
  const stored = preferenceStore.get(PreferenceKeys.language);
  if (isLanguage(stored)) return stored;
  const system = systemLanguage();
  if (!system) return DEFAULT_LANGUAGE;
  return system.toLowerCase().startsWith("zh") ? "zh-Hans" : "en";
}
