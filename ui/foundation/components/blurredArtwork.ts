// A blurred, saturated copy of an artwork drawn once into a small canvas and
// scaled up on screen. A blur filter on the page itself is computed again for
// every frame the window draws; this bitmap is computed once per artwork.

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

function context2d(canvas: HTMLCanvasElement): CanvasRenderingContext2D | null {
  try {
    return canvas.getContext("2d");
  } catch {
    return null; // no canvas in this environment
  }
}

function supportsFilter(context: CanvasRenderingContext2D): boolean {
  context.filter = "blur(1px)";
  const supported = context.filter === "blur(1px)";
  context.filter = "none";
  return supported;
}

/**
 * Draws `image` cut to the box's proportions (as `background-size: cover`),
 * saturated and blurred, with room around it for the blur's fringe: the
 * canvas stands for the box grown by `blurReach` on every side. Answers null
 * where the web view's canvas cannot filter.
 */
export function drawBlurredCopy(image: HTMLImageElement, copy: BlurredCopy): HTMLCanvasElement | null {
  const reach = blurReach(copy.blur);
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round((copy.width + 2 * reach) / copy.scale));
  canvas.height = Math.max(1, Math.round((copy.height + 2 * reach) / copy.scale));
  // Shown stretched over its box.
  canvas.style.width = "100%";
  canvas.style.height = "100%";
  const context = context2d(canvas);
  if (!context || !supportsFilter(context) || !image.naturalWidth || !image.naturalHeight) return null;

  const boxWidth = copy.width / copy.scale;
  const boxHeight = copy.height / copy.scale;
  const left = reach / copy.scale;
  const top = reach / copy.scale;
  // The centre of the image at the box's aspect ratio.
  const cover = Math.min(image.naturalWidth / boxWidth, image.naturalHeight / boxHeight);
  const sourceWidth = boxWidth * cover;
  const sourceHeight = boxHeight * cover;
  const sourceLeft = (image.naturalWidth - sourceWidth) / 2;
  const sourceTop = (image.naturalHeight - sourceHeight) / 2;

  let source: CanvasImageSource = image;
  let sx = sourceLeft;
  let sy = sourceTop;
  let sw = sourceWidth;
  let sh = sourceHeight;
  if (copy.round) {
    // Cut the circle first on a scratch canvas, so the blur spreads from the circle's edge.
    const scratch = document.createElement("canvas");
    scratch.width = Math.max(1, Math.round(boxWidth));
    scratch.height = Math.max(1, Math.round(boxHeight));
    const cut = context2d(scratch);
    if (!cut) return null;
    cut.beginPath();
    cut.ellipse(scratch.width / 2, scratch.height / 2, scratch.width / 2, scratch.height / 2, 0, 0, 2 * Math.PI);
    cut.clip();
    cut.drawImage(image, sx, sy, sw, sh, 0, 0, scratch.width, scratch.height);
    source = scratch;
    [sx, sy, sw, sh] = [0, 0, scratch.width, scratch.height];
  }
  context.filter = `saturate(${copy.saturate}) blur(${copy.blur / copy.scale}px)`;
  context.drawImage(source, sx, sy, sw, sh, left, top, boxWidth, boxHeight);
  return canvas;
}
