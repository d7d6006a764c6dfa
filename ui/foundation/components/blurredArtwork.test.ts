import { describe, expect, it } from "vitest";
import { blurPixels, boxRadii, saturatePixels } from "./blurredArtwork";

const SIZE = 41;
const MIDDLE = 20;

/** A transparent SIZE by SIZE bitmap with one opaque pixel of `rgb` in the middle. */
function dot(rgb: [number, number, number]): Uint8ClampedArray {
  const data = new Uint8ClampedArray(SIZE * SIZE * 4);
  data.set([...rgb, 255], (MIDDLE * SIZE + MIDDLE) * 4);
  return data;
}

const pixel = (data: Uint8ClampedArray, x: number, y: number) => [...data.slice((y * SIZE + x) * 4, (y * SIZE + x) * 4 + 4)];

describe("blurred copies", () => {
  it("spread a dot evenly around it, keep its colour (no dark fringe) and its weight", () => {
    const data = dot([200, 40, 10]);
    blurPixels(data, SIZE, SIZE, 4);
    const alpha = (x: number, y: number) => pixel(data, x, y)[3];
    expect(alpha(MIDDLE, MIDDLE)).toBeGreaterThan(0);
    expect(alpha(MIDDLE, MIDDLE)).toBeLessThan(255);
    expect(alpha(MIDDLE + 5, MIDDLE)).toBeGreaterThan(0);
    expect(alpha(MIDDLE + 5, MIDDLE)).toBe(alpha(MIDDLE - 5, MIDDLE));
    expect(alpha(MIDDLE, MIDDLE + 5)).toBe(alpha(MIDDLE, MIDDLE - 5));
    expect(alpha(MIDDLE + 5, MIDDLE)).toBeLessThan(alpha(MIDDLE + 1, MIDDLE));
    for (const [x, y] of [
      [MIDDLE, MIDDLE],
      [MIDDLE + 5, MIDDLE],
      [MIDDLE - 3, MIDDLE + 4],
    ]) {
      const [r, g, b] = pixel(data, x, y);
      expect(Math.abs(r - 200) + Math.abs(g - 40) + Math.abs(b - 10)).toBeLessThanOrEqual(6);
    }
    let weight = 0;
    for (let i = 3; i < data.length; i += 4) weight += data[i];
    expect(weight / 255).toBeGreaterThan(0.9);
    expect(weight / 255).toBeLessThan(1.1);
  });

  it.each([1, 4, 12.5])("approach a Gaussian of standard deviation %s with three box blurs", (sigma) => {
    // Three boxes of radius r add the variance ((2r+1)² - 1) / 12 each.
    const variance = boxRadii(sigma).reduce((sum, r) => sum + ((2 * r + 1) ** 2 - 1) / 12, 0);
    expect(Math.abs(Math.sqrt(variance) - sigma)).toBeLessThan(0.6);
  });

  it("saturate as CSS saturate() does: greys stay grey, colours move away from grey", () => {
    const data = new Uint8ClampedArray([128, 128, 128, 255, 200, 100, 50, 255]);
    saturatePixels(data, 1.5);
    expect([...data.slice(0, 4)]).toEqual([128, 128, 128, 255]);
    const [r, g, b, a] = data.slice(4, 8);
    expect(r).toBeGreaterThan(200);
    expect(b).toBeLessThan(50);
    expect(g).toBeGreaterThan(0);
    expect(a).toBe(255);
  });
});
