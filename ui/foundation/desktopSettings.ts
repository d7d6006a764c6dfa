/**
 * The host's desktop-presence settings (song notifications, chat presence, close to tray), the
 * window's focus, which the host needs to keep notifications away while Fenwa is in front, and
 * the UI's language, which the tray menu speaks.
 */
import { invoke, isInsideShell, listen } from "./bridge";
import { HostEvents } from "./hostEvents";
import { resolveLanguage } from "./i18n/language";
import { preferenceStore } from "./preferenceStore";

export interface DesktopSettings {
  notifications: boolean;
  /** Show what plays in the chat client (Discord) over its local socket. */
  chatPresence: boolean;
  /** The user's own application id for it (digits); "" for none. */
  chatClientId: string;
  /** The window's close button hides the window into the tray; music plays on. */
  closeToTray: boolean;
}

/** The settings, and whether a tray host shows Fenwa's icon now (the host's to say, not a setting). */
export interface DesktopSettingsAnswer extends DesktopSettings {
  trayAvailable: boolean;
}

export function getDesktopSettings(): Promise<DesktopSettingsAnswer> {
  return invoke<DesktopSettingsAnswer>("desktop_settings_get");
}

/** Stores the changed settings; answers all of them. */
export function setDesktopSettings(changes: Partial<DesktopSettings>): Promise<DesktopSettingsAnswer> {
  return invoke<DesktopSettingsAnswer>("desktop_settings_set", { settings: changes });
}

/** Calls back whenever the tray icon appears or goes (its host started or quit); resolves to the unsubscribe function. */
export function onTrayAvailable(callback: (available: boolean) => void): Promise<() => void> {
  return listen<unknown>(HostEvents.trayAvailable, (available) => callback(available === true));
}

/** Inside the shell, tells the host the UI's language at once and at every change; answers the remover. */
export function installLanguageSync(): () => void {
  if (!isInsideShell()) return () => {};
  let reported: string | null = null;
  const report = () => {
    const language = resolveLanguage();
    if (language === reported) return;
    reported = language;
    invoke("update_ui_language", { language }).catch((error: unknown) =>
      console.warn("[UiLanguage] 同步界面语言失败:", error),
    );
  };
  const unsubscribe = preferenceStore.subscribe(report);
  window.addEventListener("languagechange", report);
  report();
  return () => {
    unsubscribe();
    window.removeEventListener("languagechange", report);
  };
}

/** Inside the shell, tells the host whenever the window gains or loses the focus; answers the remover. */
export function installWindowFocusSync(): () => void {
  if (!isInsideShell()) return () => {};
  const report = () => {
    invoke("update_window_focus", { focused: document.hasFocus() }).catch((error: unknown) =>
      console.warn("[WindowFocus] 同步窗口焦点失败:", error),
    );
  };
  window.addEventListener("focus", report);
  window.addEventListener("blur", report);
  report();
  return () => {
    window.removeEventListener("focus", report);
    window.removeEventListener("blur", report);
  };
}
