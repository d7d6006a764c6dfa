import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { preferenceStore } from "../foundation/preferenceStore";
import { uninstallFakeHost } from "../foundation/testing/fakeHost";

// jsdom lays nothing out; give every element a size so virtual lists render rows.
const VIEWPORT = { width: 1024, height: 768 };
for (const [prop, value] of [
  ["offsetWidth", VIEWPORT.width],
  ["offsetHeight", VIEWPORT.height],
  ["clientWidth", VIEWPORT.width],
  ["clientHeight", VIEWPORT.height],
] as const) {
  Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => value });
}
HTMLElement.prototype.getBoundingClientRect = function getBoundingClientRect() {
  return DOMRect.fromRect({ x: 0, y: 0, ...VIEWPORT });
};

// jsdom has no pointer capture; swipe-aware components call it on every press.
for (const method of ["setPointerCapture", "releasePointerCapture"] as const) {
  if (!(method in Element.prototype)) Object.defineProperty(Element.prototype, method, { configurable: true, value() {} });
}
if (!("hasPointerCapture" in Element.prototype)) {
  Object.defineProperty(Element.prototype, "hasPointerCapture", { configurable: true, value: () => false });
}

if (!("ResizeObserver" in window)) {
  class StillResizeObserver {
    observe() {}
    unobserve() {}
    disconnect() {}
  }
  Object.defineProperty(window, "ResizeObserver", { configurable: true, value: StillResizeObserver });
}

if (!window.matchMedia) {
  window.matchMedia = (query: string) =>
    ({
      matches: false,
      media: query,
      onchange: null,
      addEventListener: () => {},
      removeEventListener: () => {},
      addListener: () => {},
      removeListener: () => {},
      dispatchEvent: () => false,
    }) as MediaQueryList;
}

afterEach(() => {
  cleanup();
  uninstallFakeHost();
  window.localStorage.clear();
  void preferenceStore.load();
  document.documentElement.className = "";
});
