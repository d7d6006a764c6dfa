import type { Language } from "../../foundation/i18n/language";
import { PreferenceKeys } from "../../foundation/preferenceKeys";
import { preferenceStore } from "../../foundation/preferenceStore";

/** Chooses the UI language for a test (jsdom's own language would pick English). */
export function useLanguage(language: Language): Promise<void> {
  return preferenceStore.set(PreferenceKeys.language, language);
}
