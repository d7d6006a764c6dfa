/**
 * Keeps the taskbar thumbnail buttons in step with the player, and turns their
 * presses back into player actions.
 */
import { isInsideShell } from "./bridge";
import { updateTaskbarPlaybackState } from "./hostCommands";
import { onTaskbarMediaAction } from "./hostEvents";

/** What the taskbar shows of the player. */
export interface TaskbarState {
  readonly isPlaying: unknown;
  readonly currentTrack: unknown;
}

/** What the taskbar needs of the player. */
export interface TaskbarPlayer {
  getSnapshot(): TaskbarState;
  pause(): unknown;
  resume(): unknown;
  skipToNextItem(): unknown;
  skipToPreviousItem(): unknown;
}

/**
 * A sync function that sends the player's state (as `read` answers it) to the
 * host only when the playing flag or the presence of a current track changed
 * since the last send (the first call always sends). Sends are not awaited and
 * not retried.
 */
export function createTaskbarSync(read: () => TaskbarState): () => void {
  let lastPlaying: boolean | undefined;
  let lastHasTrack: boolean | undefined;
  return () => {
    if (!isInsideShell()) return;
    const player = read();
    const isPlaying = Boolean(player.isPlaying);
    const hasTrack = Boolean(player.currentTrack);
    if (isPlaying === lastPlaying && hasTrack === lastHasTrack) return;
    lastPlaying = isPlaying;
    lastHasTrack = hasTrack;
    updateTaskbarPlaybackState(isPlaying, hasTrack).catch((error: unknown) => {
      console.warn("[Taskbar] 同步播放状态失败:", error);
    });
  };
}

/** Runs the player action for one taskbar button press; other payloads are ignored. */
export function runTaskbarAction(player: TaskbarPlayer, action: unknown): void {
  const started = (() => {
    switch (action) {
      case "previous":
        return player.skipToPreviousItem();
      case "toggle-play":
        return player.getSnapshot().isPlaying ? player.pause() : player.resume();
      case "next":
        return player.skipToNextItem();
      default:
        return undefined;
    }
  })();
  if (started instanceof Promise) {
    started.catch((error: unknown) => console.warn("[Taskbar] 执行播放操作失败:", error));
  }
}

/**
 * Inside the shell, subscribes to the taskbar buttons. Resolves to the
 * unsubscribe function, or null outside the shell or when subscribing failed.
 */
export async function listenTaskbarActions(player: TaskbarPlayer): Promise<(() => void) | null> {
  if (!isInsideShell()) return null;
  try {
    return await onTaskbarMediaAction((action) => runTaskbarAction(player, action));
  } catch (error) {
    console.warn("[Taskbar] 注册事件监听失败:", error);
    return null;
  }
}
