import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useLayoutShortcuts, type LayoutShortcuts } from "./useLayoutShortcuts";

function setup(open: Partial<Pick<LayoutShortcuts, "lyricsOpen" | "queueOpen" | "settingsOpen">>) {
  const shortcuts: LayoutShortcuts = {
    lyricsOpen: false,
    queueOpen: false,
    settingsOpen: false,
    toggleLyrics: vi.fn(),
    closeLyrics: vi.fn(),
    closeQueue: vi.fn(),
    closeSettings: vi.fn(),
    togglePlay: vi.fn(),
    pause: vi.fn(),
    seekBy: vi.fn(),
    skipNext: vi.fn(),
    skipPrevious: vi.fn(),
    changeVolumeBy: vi.fn(),
    focusSearch: vi.fn(),
    openMiniPlayer: vi.fn(),
    ...open,
  };
  function Probe() {
    useLayoutShortcuts(shortcuts);
    return (
      <>
        <input aria-label="field" />
        <input type="range" aria-label="slider" />
        <button type="button">button</button>
      </>
    );
  }
  const view = render(<Probe />);
  return {
    shortcuts,
    input: view.getByLabelText("field"),
    slider: view.getByLabelText("slider"),
    button: view.getByRole("button"),
  };
}

describe("useLayoutShortcuts", () => {
  it("Escape closes the lyrics first, then the queue, then the settings", () => {
    const both = setup({ lyricsOpen: true, queueOpen: true, settingsOpen: true });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(both.shortcuts.closeLyrics).toHaveBeenCalledTimes(1);
    expect(both.shortcuts.closeQueue).not.toHaveBeenCalled();
  });

  it.each([
    [{ queueOpen: true, settingsOpen: true }, "closeQueue"],
    [{ settingsOpen: true }, "closeSettings"],
  ] as const)("Escape with %o calls %s", (open, expected) => {
    const { shortcuts } = setup(open);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(shortcuts[expected]).toHaveBeenCalledTimes(1);
  });

  it("L toggles the lyrics except with modifiers or while typing", () => {
    const { shortcuts, input } = setup({});
    fireEvent.keyDown(window, { key: "L" });
    fireEvent.keyDown(window, { key: "l", ctrlKey: true });
    fireEvent.keyDown(input, { key: "l" });
    expect(shortcuts.toggleLyrics).toHaveBeenCalledTimes(1);
  });

  it("works while a slider has the focus (a slider is not a text field)", () => {
    const { shortcuts, slider } = setup({ queueOpen: true });
    fireEvent.keyDown(slider, { key: "l" });
    fireEvent.keyDown(slider, { key: "Escape" });
    expect(shortcuts.toggleLyrics).toHaveBeenCalledTimes(1);
    expect(shortcuts.closeQueue).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{ key: " " }, "togglePlay", []],
    [{ key: "ArrowLeft" }, "seekBy", [-5]],
    [{ key: "ArrowRight" }, "seekBy", [5]],
    [{ key: "ArrowLeft", ctrlKey: true }, "skipPrevious", []],
    [{ key: "ArrowRight", ctrlKey: true }, "skipNext", []],
    [{ key: "ArrowUp" }, "changeVolumeBy", [0.05]],
    [{ key: "ArrowDown" }, "changeVolumeBy", [-0.05]],
    [{ key: "f", ctrlKey: true }, "focusSearch", []],
    [{ key: "K", ctrlKey: true, }, "focusSearch", []],
    [{ key: "M", ctrlKey: true, shiftKey: true }, "openMiniPlayer", []],
    [{ key: "MediaPlayPause" }, "togglePlay", []],
    [{ key: "MediaTrackNext" }, "skipNext", []],
    [{ key: "MediaTrackPrevious" }, "skipPrevious", []],
    [{ key: "MediaStop" }, "pause", []],
  ] as const)("%o calls %s(%o) and keeps the key from the page", (key, action, args) => {
    const { shortcuts } = setup({});
    const unhandled = fireEvent.keyDown(window, key);
    expect(shortcuts[action]).toHaveBeenCalledExactlyOnceWith(...args);
    expect(unhandled).toBe(false);
  });

  it("leaves Space to a focused button, the arrows to a slider and both to a text field", () => {
    const { shortcuts, input, slider, button } = setup({});
    fireEvent.keyDown(button, { key: " " });
    fireEvent.keyDown(input, { key: " " });
    fireEvent.keyDown(slider, { key: "ArrowLeft" });
    fireEvent.keyDown(slider, { key: "ArrowUp" });
    fireEvent.keyDown(input, { key: "ArrowRight" });
    expect(shortcuts.togglePlay).not.toHaveBeenCalled();
    expect(shortcuts.seekBy).not.toHaveBeenCalled();
    expect(shortcuts.changeVolumeBy).not.toHaveBeenCalled();
    // Space on the slider and the search keys in a text field still work.
    fireEvent.keyDown(slider, { key: " " });
    fireEvent.keyDown(input, { key: "f", ctrlKey: true });
    expect(shortcuts.togglePlay).toHaveBeenCalledTimes(1);
    expect(shortcuts.focusSearch).toHaveBeenCalledTimes(1);
  });

  it("a held Space or Ctrl+→ acts once; a held → keeps seeking; a key the guard took does nothing", () => {
    const { shortcuts } = setup({});
    fireEvent.keyDown(window, { key: " " });
    fireEvent.keyDown(window, { key: " ", repeat: true });
    fireEvent.keyDown(window, { key: "ArrowRight", ctrlKey: true, repeat: true });
    fireEvent.keyDown(window, { key: "ArrowRight" });
    fireEvent.keyDown(window, { key: "ArrowRight", repeat: true });
    expect(shortcuts.togglePlay).toHaveBeenCalledTimes(1);
    expect(shortcuts.skipNext).not.toHaveBeenCalled();
    expect(shortcuts.seekBy).toHaveBeenCalledTimes(2);
    const guard = (e: KeyboardEvent) => e.preventDefault();
    window.addEventListener("keydown", guard, true);
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    fireEvent.keyDown(window, { key: " " });
    window.removeEventListener("keydown", guard, true);
    expect(shortcuts.togglePlay).toHaveBeenCalledTimes(1);
  });
});
