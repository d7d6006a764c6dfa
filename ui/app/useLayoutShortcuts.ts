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
}

/**
 * The layout's keys: L toggles the lyrics; Escape closes the lyrics, else the
 * queue, else the settings. Ignored while typing into a text field (a slider,
 * a switch or a button with the focus is not one).
 */
export function useLayoutShortcuts(shortcuts: LayoutShortcuts): void {
  const onKeyDown = useEffectEvent((e: KeyboardEvent) => {
    if (wantsEditMenu(e.target)) return;
    if ((e.key === "l" || e.key === "L") && !e.ctrlKey && !e.metaKey && !e.altKey) {
      e.preventDefault();
      shortcuts.toggleLyrics();
    } else if (e.key === "Escape") {
      if (shortcuts.lyricsOpen) shortcuts.closeLyrics();
      else if (shortcuts.queueOpen) shortcuts.closeQueue();
      else if (shortcuts.settingsOpen) shortcuts.closeSettings();
    }
  });

  useEffect(() => {
    const listener = (e: KeyboardEvent) => onKeyDown(e);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);
}
