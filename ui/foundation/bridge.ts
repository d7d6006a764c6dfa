/**
 * The page's side of the native shell's bridge: `window.__FENWA__`, injected by
 * the host into the app's own top frame. Every call to the host goes through
 * `invoke`, every host event through `listen`.
 */

export type HostPlatform = "linux" | "windows" | "macos";

export interface HostSettings {
  tokenServiceBase?: string;
  apiBase?: string;
  musicKitScriptUrl?: string;
  /** Whether the host handed the web view a Widevine CDM (absent: unknown). */
  widevine?: boolean;
  /** The window backend's web engine. */
  webEngine?: "chromium" | "webkitgtk";
  /** The Widevine CDM the host found, whether or not the web engine could take it. */
  widevineCdm?: HostWidevineCdm;
  /** Whether the web view composites on the GPU (false: it draws in software). */
  gpuCompositing?: boolean;
}

export interface HostWidevineCdm {
  version: string;
  library: string;
  /** Where it was found: "setting", "chrome", "chromium", "chrome-flatpak", "chromium-flatpak", "firefox", "chrome-install". */
  source: string;
}

export type HostEventHandler = (payload: unknown) => void;

export interface HostBridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: HostEventHandler): () => void;
  settings: HostSettings;
  platform: HostPlatform;
}

declare global {
  interface Window {
    __FENWA__?: HostBridge;
  }
}

/** True when the page runs inside the desktop shell (its bridge object is present). */
export function isInsideShell(): boolean {
  return typeof window !== "undefined" && typeof window.__FENWA__ === "object" && window.__FENWA__ !== null;
}

/** The bridge, or null outside the shell. */
export function hostBridge(): HostBridge | null {
  return isInsideShell() ? (window.__FENWA__ as HostBridge) : null;
}

/** The platform the host was built for, or null outside the shell. */
export function hostPlatform(): HostPlatform | null {
  return hostBridge()?.platform ?? null;
}

function outsideShellError(what: string): string {
  return `当前不在 Fenwa 桌面外壳中运行，无法${what}`;
}

/**
 * Calls a host command. Resolves with its JSON answer; rejects with the host's
 * error text (a string). Outside the shell it rejects without calling anything.
 */
export function invoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  const bridge = hostBridge();
  if (!bridge) return Promise.reject(outsideShellError(`调用命令 ${name}`));
  return bridge.invoke(name, args) as Promise<T>;
}

/**
 * Subscribes to a host event. Resolves to the unsubscribe function; rejects
 * outside the shell.
 */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const bridge = hostBridge();
  if (!bridge) throw outsideShellError(`监听事件 ${event}`);
  return bridge.listen(event, handler as HostEventHandler);
}

/** The current (main) window of the shell. */
export const currentWindow = {
  show: () => invoke<null>("shell_window_show"),
  minimize: () => invoke<null>("shell_window_minimize"),
  toggleMaximize: () => invoke<null>("shell_window_toggle_maximize"),
  close: () => invoke<null>("shell_window_close"),
  startDrag: () => invoke<null>("shell_window_start_drag"),
  isMaximized: () => invoke<boolean>("shell_window_is_maximized"),
};

/** Opens an http, https, mailto or tel URL with the system's handler. */
export function openUrl(url: string): Promise<null> {
  return invoke<null>("shell_open_url", { url });
}
