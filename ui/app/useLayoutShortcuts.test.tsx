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
    ...open,
  };
  function Probe() {
    useLayoutShortcuts(shortcuts);
    return (
      <>
        <input aria-label="field" />
        <input type="range" aria-label="slider" />
      </>
    );
  }
  const view = render(<Probe />);
  return { shortcuts, input: view.getByLabelText("field"), slider: view.getByLabelText("slider") };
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
});
