/** Turns Apple's artwork URL templates ("{w}", "{h}") into URLs sized for this screen. */

const MIN_RATIO = 1;
const MAX_RATIO = 3;

function pixelRatio(): number {
  const reported = typeof window === "undefined" ? undefined : window.devicePixelRatio;
  if (!reported || !Number.isFinite(reported)) return MIN_RATIO;
  return Math.min(MAX_RATIO, Math.max(MIN_RATIO, reported));
}

function physicalPixels(cssPixels: number, ratio: number): number {
  if (typeof cssPixels !== "number" || !Number.isFinite(cssPixels) || cssPixels < 0) {
    throw new Error(`无效的 CSS 逻辑像素: ${String(cssPixels)}`);
  }
  return Math.round(cssPixels * ratio);
}

/**
 * The template with its first "{w}" and "{h}" replaced by the physical size of
 * a `width` by `height` CSS-pixel box at the web view's pixel ratio (1 to 3).
 * An empty template gives "".
 */
export function resolveArtworkUrl(template: string | null | undefined, width = 350, height = width): string {
  if (!template) return "";
  const ratio = pixelRatio();
  const w = physicalPixels(width, ratio);
  const h = physicalPixels(height, ratio);
  return template.replace("{w}", String(w)).replace("{h}", String(h));
}
