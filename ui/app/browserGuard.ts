/**
 * Keeps browser behaviour out of the desktop window: reload, print, save,
 * caret browsing, history navigation, zoom, developer tools and the context
 * menu. Debug mode (read at every event) lets the developer keys and the
 * context menu through. All listeners sit on the window in the capture phase.
 */

const ZOOM_KEYS = new Set(["=", "+", "-", "_", "0", "Add", "Subtract"]);
const TEXT_INPUT_TYPES = new Set(["text", "search", "password", "email", "url", "tel", "number"]);

type KeyInfo = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">;

/** Keys a browser acts on; developer keys are marked so debug mode can pass them. */
function classifyKey(e: KeyInfo): "developer" | "blocked" | null {
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  const ctrl = e.ctrlKey || e.metaKey;
  if (key === "F12" || key === "F5") return "developer";
  if (ctrl && e.shiftKey && ["i", "j", "c", "r"].includes(key)) return "developer";
  if (e.ctrlKey && !e.shiftKey && (key === "u" || key === "r")) return "developer";
  if (e.ctrlKey && (key === "p" || key === "s")) return "blocked";
  if (key === "F7") return "blocked";
  if (e.altKey && (key === "ArrowLeft" || key === "ArrowRight")) return "blocked";
  if (e.ctrlKey && ZOOM_KEYS.has(e.key)) return "blocked";
  return null;
}

/** Whether a key press is suppressed, given the debug mode. */
export function isGuardedKey(e: KeyInfo, debugMode: boolean): boolean {
  const kind = classifyKey(e);
  if (kind === "blocked") return true;
  if (kind === "developer") return !debugMode;
  return false;
}

export function isEditable(element: HTMLElement): boolean {
  return element.isContentEditable || element.closest('[contenteditable]:not([contenteditable="false"])') !== null;
}

/** Whether the native edit menu belongs on this element (text fields and editable content). */
export function wantsEditMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLElement && isEditable(target)) return true;
  if (target instanceof HTMLInputElement) {
    const type = (target.getAttribute("type") ?? "text").toLowerCase();
    return TEXT_INPUT_TYPES.has(type);
  }
  return false;
}

export function installBrowserGuard(isDebugMode: () => boolean): () => void {
  const onKeyDown = (e: KeyboardEvent) => {
    if (isGuardedKey(e, isDebugMode())) {
      e.preventDefault();
      e.stopPropagation();
    }
  };
  const onWheel = (e: WheelEvent) => {
    if (e.ctrlKey || e.metaKey) e.preventDefault();
  };
  const onContextMenu = (e: MouseEvent) => {
    if (isDebugMode() || wantsEditMenu(e.target)) return;
    e.preventDefault();
  };
  window.addEventListener("keydown", onKeyDown, true);
  window.addEventListener("wheel", onWheel, { capture: true, passive: false });
  window.addEventListener("contextmenu", onContextMenu, true);
  return () => {
    window.removeEventListener("keydown", onKeyDown, true);
    window.removeEventListener("wheel", onWheel, true);
    window.removeEventListener("contextmenu", onContextMenu, true);
  };
}
