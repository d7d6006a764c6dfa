import { useEffect, useEffectEvent } from "react";
import { wantsEditMenu } from "./browserGuard";

export interface LayoutShortcuts {
  lyricsOpen: boolean;
  queueOpen: boolean;
  settingsOpen: boolean;
  toggleLyrics: () => void;
  closeLyrics: () => void;
  closeQueue: () => void;
  closeSettings: () => void;
  togglePlay: () => void;
  pause: () => void;
  /** Moves the playback position by `seconds` (negative: back). */
  seekBy: (seconds: number) => void;
  skipNext: () => void;
  skipPrevious: () => void;
  /** Opens the mini player window; absent outside the shell. */
  openMiniPlayer?: () => void;
  /** Changes the volume by `step` (a fraction of full volume). */
  changeVolumeBy: (step: number) => void;
  focusSearch: () => void;
}

export const SEEK_STEP_SECONDS = 5;
export const VOLUME_STEP = 0.05;

// Elements that Space already presses, and those whose arrows already move something.
const PRESSED_BY_SPACE = 'button, a[href], select, summary, input:not([type="range"]), [role="button"], [role="switch"], [role="checkbox"], [role="option"], [role="menuitem"], [role="tab"]';
const MOVED_BY_ARROWS = 'input[type="range"], select, [role="slider"], [role="listbox"], [role="menu"], [role="tablist"]';

const within = (target: EventTarget | null, selector: string) => target instanceof Element && target.closest(selector) !== null;

/**
 * The layout's keys, on the window:
 * - Ctrl (or ⌘) with F or K: the search box, also from a text field;
 * - Ctrl (or ⌘) with Shift and M: the mini player, also from a text field;
 * - the media keys: play/pause, next, previous, stop (pauses);
 * - outside text fields: L toggles the lyrics; Escape closes the lyrics, else
 *   the queue, else the settings; Space plays or pauses (unless it presses the
 *   focused button); ←/→ seek by 5 s, with Ctrl the previous or next song;
 *   ↑/↓ change the volume (unless a focused slider or list takes the arrows).
 */
export function useLayoutShortcuts(shortcuts: LayoutShortcuts): void {
  const onKeyDown = useEffectEvent((e: KeyboardEvent) => {
    // The browser guard (capture phase) has taken this key.
    if (e.defaultPrevented) return;
    const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
    const command = e.ctrlKey || e.metaKey;
    const plain = !command && !e.altKey && !e.shiftKey;
    const act = (action: () => void, repeats = true) => {
      e.preventDefault();
      if (repeats || !e.repeat) action();
    };
    if (command && !e.altKey && !e.shiftKey && (key === "f" || key === "k")) return act(shortcuts.focusSearch);
    const { openMiniPlayer } = shortcuts;
    if (command && !e.altKey && e.shiftKey && key === "m" && openMiniPlayer) return act(openMiniPlayer, false);
    switch (e.key) {
      case "MediaPlayPause":
        return act(shortcuts.togglePlay, false);
      case "MediaTrackNext":
        return act(shortcuts.skipNext, false);
      case "MediaTrackPrevious":
        return act(shortcuts.skipPrevious, false);
      case "MediaStop":
        // Stopping keeps the queue: the same as pausing.
        return act(shortcuts.pause, false);
    }
    if (wantsEditMenu(e.target)) return;
    if (key === "l" && !command && !e.altKey) {
      act(shortcuts.toggleLyrics);
    } else if (e.key === "Escape") {
      if (shortcuts.lyricsOpen) shortcuts.closeLyrics();
      else if (shortcuts.queueOpen) shortcuts.closeQueue();
      else if (shortcuts.settingsOpen) shortcuts.closeSettings();
    } else if (e.key === " " && plain) {
      if (!within(e.target, PRESSED_BY_SPACE)) act(shortcuts.togglePlay, false);
    } else if (e.key.startsWith("Arrow") && !e.altKey && !e.shiftKey && !within(e.target, MOVED_BY_ARROWS)) {
      if (e.key === "ArrowLeft") act(command ? shortcuts.skipPrevious : () => shortcuts.seekBy(-SEEK_STEP_SECONDS), !command);
      else if (e.key === "ArrowRight") act(command ? shortcuts.skipNext : () => shortcuts.seekBy(SEEK_STEP_SECONDS), !command);
      else if (!command && e.key === "ArrowUp") act(() => shortcuts.changeVolumeBy(VOLUME_STEP));
      else if (!command && e.key === "ArrowDown") act(() => shortcuts.changeVolumeBy(-VOLUME_STEP));
    }
  });

  useEffect(() => {
    const listener = (e: KeyboardEvent) => onKeyDown(e);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);
}
