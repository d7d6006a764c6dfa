import { useEffect, useEffectEvent } from "react";
import { isEditable } from "./browserGuard";

export interface LayoutShortcuts {
  lyricsOpen: boolean;
  queueOpen: boolean;
  settingsOpen: boolean;
  toggleLyrics: () => void;
  closeLyrics: () => void;
  closeQueue: () => void;
  closeSettings: () => void;
}

function typingInto(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || isEditable(target);
}

/**
 * The layout's keys: L toggles the lyrics; Escape closes the lyrics, else the
 * queue, else the settings. Ignored while typing into a field.
 */
export function useLayoutShortcuts(shortcuts: LayoutShortcuts): void {
  const onKeyDown = useEffectEvent((e: KeyboardEvent) => {
    if (typingInto(e.target)) return;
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
