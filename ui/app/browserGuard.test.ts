import { afterEach, describe, expect, it } from "vitest";
import { installBrowserGuard, isGuardedKey } from "./browserGuard";

const key = (k: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {}) => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe("isGuardedKey", () => {
  it.each([
    // [press, suppressed without debug, suppressed with debug]
    [key("F12"), true, false],
    [key("F5"), true, false],
    [key("I", { ctrlKey: true, shiftKey: true }), true, false],
    [key("j", { metaKey: true, shiftKey: true }), true, false],
    [key("C", { ctrlKey: true, shiftKey: true }), true, false],
    [key("R", { ctrlKey: true, shiftKey: true }), true, false],
    [key("u", { ctrlKey: true }), true, false],
    [key("R", { ctrlKey: true }), true, false],
    [key("p", { ctrlKey: true }), true, true],
    [key("S", { ctrlKey: true }), true, true],
    [key("F7"), true, true],
    [key("ArrowLeft", { altKey: true }), true, true],
    [key("ArrowRight", { altKey: true }), true, true],
    [key("=", { ctrlKey: true }), true, true],
    [key("+", { ctrlKey: true, shiftKey: true }), true, true],
    [key("-", { ctrlKey: true }), true, true],
    [key("_", { ctrlKey: true, shiftKey: true }), true, true],
    [key("0", { ctrlKey: true }), true, true],
    [key("Add", { ctrlKey: true }), true, true],
    [key("Subtract", { ctrlKey: true }), true, true],
    [key("l"), false, false],
    [key("c", { ctrlKey: true }), false, false],
    [key("v", { ctrlKey: true }), false, false],
    [key("ArrowLeft"), false, false],
  ])("%o → %s / debug %s", (press, plain, debug) => {
    expect(isGuardedKey(press, false)).toBe(plain);
    expect(isGuardedKey(press, true)).toBe(debug);
  });
});

describe("installBrowserGuard", () => {
  let debug = false;
  let uninstall: (() => void) | null = null;
  afterEach(() => {
    uninstall?.();
    document.body.innerHTML = "";
    debug = false;
  });

  function contextMenuOn(html: string, debugMode: boolean): boolean {
    debug = debugMode;
    document.body.innerHTML = html;
    const target = document.body.firstElementChild!;
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event.defaultPrevented;
  }

  it("suppresses the context menu outside text fields unless in debug mode", () => {
    uninstall = installBrowserGuard(() => debug);
    expect(contextMenuOn("<div>x</div>", false)).toBe(true);
    expect(contextMenuOn("<div>x</div>", true)).toBe(false);
    expect(contextMenuOn("<input>", false)).toBe(false);
    expect(contextMenuOn('<input type="search">', false)).toBe(false);
    expect(contextMenuOn('<input type="checkbox">', false)).toBe(true);
    expect(contextMenuOn("<textarea></textarea>", false)).toBe(false);
    expect(contextMenuOn('<div contenteditable="true">x</div>', false)).toBe(false);
  });

  it("never lets Ctrl+wheel zoom and reads debug mode at each key press", () => {
    uninstall = installBrowserGuard(() => debug);
    for (const debugMode of [false, true]) {
      debug = debugMode;
      const wheel = new WheelEvent("wheel", { ctrlKey: true, cancelable: true });
      window.dispatchEvent(wheel);
      expect(wheel.defaultPrevented).toBe(true);
      const f5 = new KeyboardEvent("keydown", { key: "F5", cancelable: true });
      window.dispatchEvent(f5);
      expect(f5.defaultPrevented).toBe(!debugMode);
    }
    const plainWheel = new WheelEvent("wheel", { cancelable: true });
    window.dispatchEvent(plainWheel);
    expect(plainWheel.defaultPrevented).toBe(false);
  });
});
