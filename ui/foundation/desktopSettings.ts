/**
 * The host's desktop-presence settings (song notifications, chat presence) and the window's
 * focus, which the host needs to keep notifications away while Fenwa is in
 * front.
 */
import { invoke, isInsideShell } from "./bridge";

export interface DesktopSettings {
  notifications: boolean;
  /** Show what plays in the chat client (Discord) over its local socket. */
  chatPresence: boolean;
  /** The user's own application id for it (digits); "" for none. */
  chatClientId: string;
}

export function getDesktopSettings(): Promise<DesktopSettings> {
  return invoke<DesktopSettings>("desktop_settings_get");
}

/** Stores the changed settings; answers all of them. */
export function setDesktopSettings(changes: Partial<DesktopSettings>): Promise<DesktopSettings> {
  return invoke<DesktopSettings>("desktop_settings_set", { settings: changes });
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
