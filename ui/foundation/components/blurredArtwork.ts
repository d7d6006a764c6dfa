// A blurred, saturated copy of an artwork computed once into a small canvas
// and scaled up on screen. A blur filter on the page itself is computed again
// for every frame the window draws; this bitmap is computed once per artwork.
// The blur is done here on the pixels (three box blurs approach a Gaussian):
// canvas filters are not drawn by every web view.

export interface BlurredCopy {
  /** The box the artwork covers on screen, in CSS pixels. */
  width: number;
  height: number;
  /** CSS blur radius (standard deviation) in CSS pixels. */
  blur: number;
  /** Saturation factor (1.5 for 150 %). */
  saturate: number;
  /** CSS pixels one bitmap pixel stands for. */
  scale: number;
  /** Cut the artwork to a circle before blurring. */
  round?: boolean;
}

/** How far the blur reaches past the box (three standard deviations). */
export function blurReach(blur: number): number {
  return Math.ceil(blur * 3);
}

/** CSS `saturate()` on RGBA pixels in place (the filter's colour matrix). */
export function saturatePixels(data: Uint8ClampedArray, amount: number): void {
  const s = amount;
  for (let i = 0; i < data.length; i += 4) {
    const r = data[i];
    const g = data[i + 1];
    const b = data[i + 2];
    data[i] = (0.213 + 0.787 * s) * r + (0.715 - 0.715 * s) * g + (0.072 - 0.072 * s) * b;
    data[i + 1] = (0.213 - 0.213 * s) * r + (0.715 + 0.285 * s) * g + (0.072 - 0.072 * s) * b;
    data[i + 2] = (0.213 - 0.213 * s) * r + (0.715 - 0.715 * s) * g + (0.072 + 0.928 * s) * b;
  }
}

/** Radii of three box blurs whose sum approaches a Gaussian of standard deviation `sigma`. */
export function boxRadii(sigma: number): [number, number, number] {
  const ideal = Math.sqrt((12 * sigma * sigma) / 3 + 1);
  let lower = Math.floor(ideal);
  if (lower % 2 === 0) lower -= 1;
  const upper = lower + 2;
  const m = Math.round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
  const radius = (size: number) => Math.max(0, (size - 1) / 2);
  return [0, 1, 2].map((i) => radius(i < m ? lower : upper)) as [number, number, number];
}

/** One box blur of `radius` along rows (or columns) of premultiplied RGBA, from `source` into `target`. */
function boxPass(source: Float32Array, target: Float32Array, width: number, height: number, radius: number, alongRows: boolean): void {
  const lines = alongRows ? height : width;
  const length = alongRows ? width : height;
  const step = alongRows ? 4 : width * 4;
  const span = 2 * radius + 1;
  for (let line = 0; line < lines; line += 1) {
    const start = alongRows ? line * width * 4 : line * 4;
    for (let c = 0; c < 4; c += 1) {
      let sum = 0;
      // Pixels outside the bitmap are transparent.
      for (let k = 0; k <= Math.min(radius, length - 1); k += 1) sum += source[start + k * step + c];
      for (let x = 0; x < length; x += 1) {
        target[start + x * step + c] = sum / span;
        const entering = x + radius + 1;
        const leaving = x - radius;
        if (entering < length) sum += source[start + entering * step + c];
        if (leaving >= 0) sum -= source[start + leaving * step + c];
      }
    }
  }
}

/** A Gaussian-like blur of RGBA pixels (straight alpha) in place, transparent beyond the edges. */
export function blurPixels(data: Uint8ClampedArray, width: number, height: number, sigma: number): void {
  const a = new Float32Array(data.length);
  for (let i = 0; i < data.length; i += 4) {
    const alpha = data[i + 3] / 255;
    a[i] = data[i] * alpha;
    a[i + 1] = data[i + 1] * alpha;
    a[i + 2] = data[i + 2] * alpha;
    a[i + 3] = data[i + 3];
  }
  const b = new Float32Array(data.length);
  for (const radius of boxRadii(sigma)) {
    if (radius === 0) continue;
    boxPass(a, b, width, height, radius, true);
    boxPass(b, a, width, height, radius, false);
  }
  for (let i = 0; i < data.length; i += 4) {
    const alpha = a[i + 3];
    const unpremultiply = alpha > 0 ? 255 / alpha : 0;
    data[i] = a[i] * unpremultiply;
    data[i + 1] = a[i + 1] * unpremultiply;
    data[i + 2] = a[i + 2] * unpremultiply;
    data[i + 3] = alpha;
  }
}

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    return canvas.getContext("2d");
  } catch {
    return null; // no canvas in this environment
  }
}

/**
 * Draws `image` cut to the box's proportions (as `background-size: cover`),
 * saturated and blurred, with room around it for the blur's fringe: the
 * canvas stands for the box grown by `blurReach` on every side. Answers null
 * where there is no canvas or the image may not be read (an image from
 * another origin without CORS).
 */
export function drawBlurredCopy(image: HTMLImageElement, copy: BlurredCopy): HTMLCanvasElement | null {
  if (!image.naturalWidth || !image.naturalHeight) return null;
  const reach = blurReach(copy.blur);
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round((copy.width + 2 * reach) / copy.scale));
  canvas.height = Math.max(1, Math.round((copy.height + 2 * reach) / copy.scale));
  // Shown stretched over its box.
  canvas.style.width = "100%";
  canvas.style.height = "100%";
  const context = context2d(canvas);
  if (!context) return null;

  const boxWidth = copy.width / copy.scale;
  const boxHeight = copy.height / copy.scale;
  const inset = reach / copy.scale;
  // The centre of the image at the box's aspect ratio.
  const cover = Math.min(image.naturalWidth / boxWidth, image.naturalHeight / boxHeight);
  const sourceWidth = boxWidth * cover;
  const sourceHeight = boxHeight * cover;
  if (copy.round) {
    context.beginPath();
    context.ellipse(inset + boxWidth / 2, inset + boxHeight / 2, boxWidth / 2, boxHeight / 2, 0, 0, 2 * Math.PI);
    context.clip();
  }
  context.drawImage(
    image,
    (image.naturalWidth - sourceWidth) / 2,
    (image.naturalHeight - sourceHeight) / 2,
    sourceWidth,
    sourceHeight,
    inset,
    inset,
    boxWidth,
    boxHeight,
  );
  let pixels: ImageData;
  try {
    pixels = context.getImageData(0, 0, canvas.width, canvas.height);
  } catch {
    return null; // a cross-origin image without CORS taints the canvas
  }
  saturatePixels(pixels.data, copy.saturate);
  blurPixels(pixels.data, canvas.width, canvas.height, copy.blur / copy.scale);
  context.putImageData(pixels, 0, 0);
  return canvas;
}
