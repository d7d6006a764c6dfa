import { useCallback, useEffect, useState } from "react";
import { PreferenceKeys } from "../preferenceKeys";
import { preferenceStore } from "../preferenceStore";
import { resolveLanguage, translations, type Language } from "./language";
import type { TranslationTable } from "./zhHans";

export interface Locale {
  language: Language;
  t: TranslationTable;
  changeLanguage: (language: Language) => void;
}

/**
 * The current language and its texts. Every user follows the shared
 * preference: a change made by one re-renders all others at once.
 */
export function useLocale(): Locale {
  const [language, setLanguage] = useState<Language>(resolveLanguage);

  useEffect(() => {
    const refresh = () => setLanguage(resolveLanguage());
    refresh();
    const unsubscribe = preferenceStore.subscribe(refresh);
    window.addEventListener("languagechange", refresh);
    return () => {
      unsubscribe();
      window.removeEventListener("languagechange", refresh);
    };
  }, []);

  const changeLanguage = useCallback((next: Language) => {
    preferenceStore.set(PreferenceKeys.language, next).catch((error: unknown) => {
      console.warn("[useLocale changeLanguage error]", error);
    });
    setLanguage(next);
    window.dispatchEvent(new Event("languagechange"));
  }, []);

  return { language, t: translations[language], changeLanguage };
}
