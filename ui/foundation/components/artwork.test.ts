import { describe, expect, it, vi } from "vitest";
import { resolveArtworkUrl } from "./artwork";

const TEMPLATE = "https://is1.example.com/image/{w}x{h}bb.jpg";

function setRatio(ratio: number | undefined) {
  vi.spyOn(window, "devicePixelRatio", "get").mockReturnValue(ratio as number);
}

describe("resolveArtworkUrl", () => {
  it.each([
    [1.5, 40, undefined, "60x60"],
    [4, 40, undefined, "120x120"],
    [0.5, 40, undefined, "40x40"],
    [undefined, 40, undefined, "40x40"],
    [2, 100, 50, "200x100"],
    [1.25, 37, undefined, "46x46"],
    [1, undefined, undefined, "350x350"],
  ])("at ratio %s sizes %s by %s as %s", (ratio, width, height, size) => {
    setRatio(ratio);
    expect(resolveArtworkUrl(TEMPLATE, width, height)).toBe(TEMPLATE.replace("{w}x{h}", size));
  });

  it("replaces only the first placeholders", () => {
    setRatio(1);
    expect(resolveArtworkUrl("{w}/{h}/{w}", 10)).toBe("10/10/{w}");
  });

  it("gives an empty string for an empty template", () => {
    expect(resolveArtworkUrl("", 40)).toBe("");
    expect(resolveArtworkUrl(undefined, -1)).toBe("");
  });

  it.each([-1, Number.NaN, "40" as unknown as number])("refuses the CSS size %s", (size) => {
    expect(() => resolveArtworkUrl(TEMPLATE, size)).toThrow(`无效的 CSS 逻辑像素: ${String(size)}`);
  });
});
