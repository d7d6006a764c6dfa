/** Subscriptions to the host's events and the start-up deep-link query. */
import { invoke, listen } from "./bridge";

export const HostEvents = {
  taskbarMediaAction: "taskbar-media-action",
  updateAvailable: "update-available",
  deepLink: "deep-link://new-url",
  mediaSeek: "media-seek",
  mediaVolume: "media-volume",
  trayAvailable: "tray-available",
} as const;

export type TaskbarMediaAction = "previous" | "toggle-play" | "next";

/** Calls back with the version text of every update announced; resolves to the unsubscribe function. */
export function onUpdateAvailable(callback: (version: string) => void): Promise<() => void> {
  return listen<string>(HostEvents.updateAvailable, callback);
}

/** Calls back with the taskbar button presses; resolves to the unsubscribe function. */
export function onTaskbarMediaAction(callback: (action: unknown) => void): Promise<() => void> {
  return listen<unknown>(HostEvents.taskbarMediaAction, callback);
}

/** Calls back with the position (seconds) the media controls asked for; resolves to the unsubscribe function. */
export function onMediaSeek(callback: (seconds: unknown) => void): Promise<() => void> {
  return listen<unknown>(HostEvents.mediaSeek, callback);
}

/** Calls back with the volume (0 to 1) the media controls set; resolves to the unsubscribe function. */
export function onMediaVolume(callback: (volume: unknown) => void): Promise<() => void> {
  return listen<unknown>(HostEvents.mediaVolume, callback);
}

/** Calls back with the URLs of every deep link delivered while running; resolves to the unsubscribe function. */
export function onDeepLink(callback: (urls: string[]) => void): Promise<() => void> {
  return listen<string[]>(HostEvents.deepLink, callback);
}

/** The deep links the process was started with, or null. */
export function getPendingDeepLinks(): Promise<string[] | null> {
  return invoke<string[] | null>("shell_deep_link_get_current");
}
