/**
 * How the web view draws, as the theme and the motion see it. Where it draws
 * in software (no GPU, or FENWA_GPU_COMPOSITING=off) every change is a redraw
 * of what lies beneath it, so the page draws the same look the cheap way: the
 * root element carries the class "software-drawing", on which the theme keys
 * the glass surfaces' fill without a backdrop filter (theme.css), and the
 * backdrop's drift holds while nothing plays. Outside the shell, or when the
 * host does not say, the page draws as on a GPU.
 */
import { hostBridge } from "./bridge";

const SOFTWARE_DRAWING = "software-drawing";

/** Marks the root element with the drawing mode the host handed the page; once, at start-up. */
export function markDrawingMode(): void {
  document.documentElement.classList.toggle(SOFTWARE_DRAWING, hostBridge()?.settings?.gpuCompositing === false);
}

/** Whether the page draws in software (as marked on the root element). */
export function drawsInSoftware(): boolean {
  return document.documentElement.classList.contains(SOFTWARE_DRAWING);
}
