import type { KeyboardEvent, MouseEvent } from "react";

export interface MenuPointAt {
  x: number;
  y: number;
}

/** The lower left corner of `element`, where a menu opened from the keyboard or a button goes. */
export function belowOf(element: Element): MenuPointAt {
  const box = element.getBoundingClientRect();
  return { x: box.left, y: box.bottom };
}

/** Whether `event` is the menu key or Shift+F10. */
export function isMenuKey(event: KeyboardEvent): boolean {
  return event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey);
}

/**
 * The context menu handler of an element with a menu: at the pointer, or at
 * the element's corner for a context menu event from the keyboard, which has
 * no pointer position.
 */
export function contextMenuAt(open: (at: MenuPointAt) => void) {
  return (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    open(event.button === 2 || event.clientX > 0 || event.clientY > 0 ? { x: event.clientX, y: event.clientY } : belowOf(event.currentTarget));
  };
}
