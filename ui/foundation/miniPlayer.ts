/**
 * The mini player's relay through the host. The mini player is a second window
 * of the same page (`?window=mini`) with a view of its own; the music plays in
 * the main window's page alone. The main page publishes what plays
 * (`mini_player_publish`, event `mini-player-state`) and runs the mini
 * player's button presses (`mini_player_press`, event `mini-player-action`).
 */
import { invoke, isInsideShell, listen } from "./bridge";
import type { NowPlayingReport } from "./hostCommands";
import type { TaskbarMediaAction } from "./hostEvents";
import { runTaskbarAction, type TaskbarPlayer } from "./taskbarSync";

export const MiniPlayerEvents = {
  state: "mini-player-state",
  action: "mini-player-action",
} as const;

/** What the mini player shows: the media controls' report, whether it plays, and when it was published (ms, wall clock). */
export type MiniPlayerState = NowPlayingReport & { isPlaying: boolean; at: number };

/** Whether this page is the mini player window's view. */
export function isMiniPlayerPage(search: string = window.location.search): boolean {
  return new URLSearchParams(search).get("window") === "mini";
}

/** Opens the mini player window, or shows and raises it. */
export function openMiniPlayer(): Promise<null> {
  return invoke<null>("mini_player_open");
}

/** Hides the mini player window; the music plays on. */
export function closeMiniPlayer(): Promise<null> {
  return invoke<null>("mini_player_close");
}

/** Shows and raises the main window and hides the mini player. */
export function returnToMainWindow(): Promise<null> {
  return invoke<null>("mini_player_return");
}

export function publishMiniPlayerState(state: MiniPlayerState): Promise<null> {
  return invoke<null>("mini_player_publish", { state });
}

/** The state last published, or null before the first. */
export function currentMiniPlayerState(): Promise<unknown> {
  return invoke<unknown>("mini_player_state");
}

export function onMiniPlayerState(callback: (state: unknown) => void): Promise<() => void> {
  return listen<unknown>(MiniPlayerEvents.state, callback);
}

export function pressMiniPlayer(action: TaskbarMediaAction): Promise<null> {
  return invoke<null>("mini_player_press", { action });
}

/**
 * In the main page inside the shell, runs the mini player's presses as the
 * taskbar's buttons. Resolves to the unsubscribe function, or null outside the
 * shell or when subscribing failed.
 */
export async function listenMiniPlayerActions(player: TaskbarPlayer): Promise<(() => void) | null> {
  if (!isInsideShell()) return null;
  try {
    return await listen<unknown>(MiniPlayerEvents.action, (action) => runTaskbarAction(player, action));
  } catch (error) {
    console.warn("[MiniPlayer] 注册事件监听失败:", error);
    return null;
  }
}
