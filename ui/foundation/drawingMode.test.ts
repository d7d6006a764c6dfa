import { describe, expect, it } from "vitest";
import { drawsInSoftware, markDrawingMode } from "./drawingMode";
import { installFakeHost } from "../test/fakes/fakeHost";

describe("the drawing mode", () => {
  it.each([
    [{ gpuCompositing: false }, true],
    [{ gpuCompositing: true }, false],
    [{}, false],
    [null, false],
  ])("the host's settings %j mark software drawing on the root: %s", (settings, software) => {
    if (settings) installFakeHost({ settings });
    document.documentElement.classList.add("dark");
    markDrawingMode();
    expect(document.documentElement.classList.contains("software-drawing")).toBe(software);
    expect(drawsInSoftware()).toBe(software);
    expect(document.documentElement).toHaveClass("dark");
  });
});
