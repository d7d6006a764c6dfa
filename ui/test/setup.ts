import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { preferenceStore } from "../foundation/preferenceStore";
import { uninstallFakeHost } from "./fakes/fakeHost";

// jsdom lays nothing out. Give every element a size so that virtual lists render rows: its inline
// pixel width or height when it has one (as virtual rows do), else the size of a window.
const VIEWPORT = { width: 1024, height: 768 };
function inlinePixels(element: HTMLElement, dimension: "width" | "height"): number {
  const value = element.style[dimension];
  return value.endsWith("px") ? Number.parseFloat(value) : VIEWPORT[dimension];
}
for (const [prop, dimension] of [
  ["offsetWidth", "width"],
  ["offsetHeight", "height"],
  ["clientWidth", "width"],
  ["clientHeight", "height"],
] as const) {
  Object.defineProperty(HTMLElement.prototype, prop, {
    configurable: true,
    get(this: HTMLElement) {
      return inlinePixels(this, dimension);
    },
  });
}
HTMLElement.prototype.getBoundingClientRect = function getBoundingClientRect(this: HTMLElement) {
  return DOMRect.fromRect({ x: 0, y: 0, width: inlinePixels(this, "width"), height: inlinePixels(this, "height") });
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
