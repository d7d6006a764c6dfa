import { useEffect, useRef, useState } from "react";
import { classNames } from "../classNames";
import { resolveArtworkUrl } from "./artwork";
import { blurReach, drawBlurredCopy } from "./blurredArtwork";
import { CanvasCopy } from "./CanvasCopy";
import { DRIFT_A, DRIFT_B, startDrift, type DriftPath } from "./drift";
import { preloadArtwork } from "./preload";

export interface AmbientBackdropProps {
  /** Artwork URL template; an empty one leaves the backdrop as it is. */
  artworkUrl?: string | null;
  className?: string;
}

type LayerName = "A" | "B";
interface Layer {
  src: string;
  opacity: number;
  /** The two blurred copies drawn for this artwork, or null where the canvas cannot blur. */
  copies: readonly HTMLCanvasElement[] | null;
}

/**
 * The two copies of a layer: top left and bottom right, as fractions of the
 * window, saturated to 150 %. Their blur includes the veil's 40 px, which
 * blurs nothing else (the copies' own blur, sqrt(90² + 40²) and
 * sqrt(100² + 40²)), so the veil itself needs no backdrop filter.
 */
const COPIES: ReadonlyArray<{ width: number; height: number; blur: number; className: string; path: DriftPath; drift: string }> = [
  { width: 0.85, height: 0.85, blur: 98, className: "-top-24 -left-24 h-[85%] w-[85%]", path: DRIFT_A, drift: "a" },
  { width: 0.8, height: 0.85, blur: 108, className: "-right-16 -bottom-24 h-[85%] w-[80%]", path: DRIFT_B, drift: "b" },
];
const SATURATE = 1.5;
/** CSS pixels per bitmap pixel: the copies are blurred by ~100 px, so a bitmap an eighth the size loses nothing. */
const BITMAP_SCALE = 8;

const ARTWORK_CSS_SIZE = 200;
const FADE_MS = 1000;
const HAND_OVER_MS = 1050;

function other(layer: LayerName): LayerName {
  return layer === "A" ? "B" : "A";
}

/** The blurred copies of a decoded artwork for the window's present size, or null. */
function blurredCopies({ image, readable }: { image: HTMLImageElement; readable: boolean }): HTMLCanvasElement[] | null {
  if (!readable) return null;
  const copies = COPIES.map((copy) =>
    drawBlurredCopy(image, {
      width: copy.width * window.innerWidth,
      height: copy.height * window.innerHeight,
      blur: copy.blur,
      saturate: SATURATE,
      scale: BITMAP_SCALE,
    }),
  );
  return copies.every((canvas) => canvas !== null) ? copies : null;
}

/**
 * The full-window blurred artwork behind everything. A new artwork is loaded
 * off screen first, then fades in over the old one on the second of two
 * layers; a newer change cancels an older one still loading.
 */
export function AmbientBackdrop({ artworkUrl, className }: AmbientBackdropProps) {
  const [initial] = useState(() => resolveArtworkUrl(artworkUrl, ARTWORK_CSS_SIZE));
  const [layers, setLayers] = useState<Record<LayerName, Layer>>({
    A: { src: initial, opacity: 1, copies: null },
    B: { src: "", opacity: 0, copies: null },
  });
  const [top, setTop] = useState<LayerName>("A");
  const shown = useRef({ src: initial, top: "A" as LayerName });
  const handOver = useRef<ReturnType<typeof setTimeout> | null>(null);
  const frame = useRef<number | null>(null);
  const stage = useRef<HTMLDivElement>(null);

  const src = resolveArtworkUrl(artworkUrl, ARTWORK_CSS_SIZE);

  useEffect(() => {
    if (!src || src === shown.current.src) return;
    const loading = preloadArtwork(src);
    loading.ready.then(
      (loaded) => {
        const copies = blurredCopies(loaded);
        if (handOver.current !== null) clearTimeout(handOver.current);
        if (frame.current !== null) cancelAnimationFrame(frame.current);
        const base = shown.current.top;
        const incoming = other(base);
        shown.current = { src, top: incoming };
        setLayers((current) => ({ ...current, [incoming]: { src, opacity: 0, copies } }));
        setTop(incoming);
        frame.current = requestAnimationFrame(() => {
          frame.current = null;
          setLayers((current) => ({ ...current, [incoming]: { ...current[incoming], opacity: 1 } }));
        });
        handOver.current = setTimeout(() => {
          handOver.current = null;
          setLayers((current) => ({ ...current, [base]: { src: "", opacity: 0, copies: null } }));
        }, HAND_OVER_MS);
      },
      (error: unknown) => console.warn("[AmbientBackdrop image error]", error),
    );
    return loading.cancel;
  }, [src]);

  // The first artwork is shown at once; its blurred copies follow once it has decoded.
  useEffect(() => {
    if (!initial) return;
    const loading = preloadArtwork(initial);
    loading.ready.then(
      (loaded) => {
        const copies = blurredCopies(loaded);
        if (copies) setLayers((current) => (current.A.src === initial ? { ...current, A: { ...current.A, copies } } : current));
      },
      (error: unknown) => console.warn("[AmbientBackdrop image error]", error),
    );
    return loading.cancel;
  }, [initial]);

  useEffect(() => {
    const element = stage.current;
    if (!element) return;
    const stop = startDrift(() =>
      COPIES.flatMap((copy) =>
        [...element.querySelectorAll<HTMLElement>(`[data-drift=${copy.drift}]`)].map((target) => ({ element: target, path: copy.path })),
      ),
    );
    return () => {
      stop();
      if (handOver.current !== null) clearTimeout(handOver.current);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    };
  }, []);

  return (
    <div ref={stage} className={classNames("pointer-events-none fixed inset-0 -z-10 overflow-hidden", className)} aria-hidden="true">
      <div className="absolute inset-0 opacity-ambient">
        {(["A", "B"] as const).map((name) => {
          const layer = layers[name];
          return (
            <div
              key={name}
              data-testid={`backdrop-layer-${name}`}
              data-src={layer.src || undefined}
              className="absolute inset-0"
              style={{
                opacity: layer.opacity,
                zIndex: name === top ? 2 : 1,
                transition: `opacity ${FADE_MS}ms cubic-bezier(0.4, 0, 0.2, 1)`,
              }}
            >
              {layer.src &&
                COPIES.map((copy, index) => {
                  const canvas = layer.copies?.[index];
                  return (
                    <div key={copy.drift} data-drift={copy.drift} className={`absolute ${copy.className} will-change-transform`}>
                      {canvas ? (
                        <CanvasCopy canvas={canvas} reach={blurReach(copy.blur)} />
                      ) : (
                        <div
                          className="size-full bg-cover bg-center"
                          style={{ backgroundImage: `url(${JSON.stringify(layer.src)})`, filter: `blur(${copy.blur}px) saturate(${SATURATE})` }}
                        />
                      )}
                    </div>
                  );
                })}
            </div>
          );
        })}
      </div>
      <div className="ambient-veil absolute inset-0" />
    </div>
  );
}
