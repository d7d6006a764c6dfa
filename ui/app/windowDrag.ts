import type { MouseEvent } from "react";
import { currentWindow } from "../foundation/bridge";

const INTERACTIVE = "button, input, textarea, select, a, [role=button], [data-no-drag]";

/**
 * Mouse-down handler for a drag area: a primary-button press outside any
 * control starts moving the frameless window.
 */
export function startWindowDrag(event: MouseEvent<HTMLElement>): void {
  if (event.button !== 0) return;
  if (event.target instanceof Element && event.target.closest(INTERACTIVE)) return;
  currentWindow.startDrag().catch((error: unknown) => console.error("[startWindowDrag error]", error));
}
