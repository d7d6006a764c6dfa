import { useEffect, useRef, useState } from "react";
import { classNames } from "../classNames";
import { resolveArtworkUrl } from "./artwork";
import { blurReach, drawBlurredCopy } from "./blurredArtwork";
import { drawsInSoftware } from "../drawingMode";
import { DRIFT_A, DRIFT_B, poseAt, startDrift, transformOf, type DriftPath } from "./drift";
import { preloadArtwork } from "./preload";

export interface AmbientBackdropProps {
  /** Artwork URL template; an empty one leaves the backdrop as it is. */
  artworkUrl?: string | null;
  className?: string;
  /** Whether music plays: drawn in software, the drift holds while nothing does. */
  playing?: boolean;
}

type LayerName = "A" | "B";
interface Layer {
  src: string;
  opacity: number;
  /** The two blurred copies drawn for this artwork, or null where the canvas cannot blur. */
  copies: readonly HTMLCanvasElement[] | null;
}

interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The two copies of a layer in a window of `w` by `h` CSS pixels: top left
 * (85 % by 85 %, 96 px outwards) and bottom right (80 % by 85 %, 96 px down,
 * 64 px right), saturated to 150 %. Their blur includes the veil's 40 px
 * (sqrt(90² + 40²) and sqrt(100² + 40²)): the veil lies over nothing else, so
 * it needs no backdrop filter of its own.
 */
const COPIES: ReadonlyArray<{ blur: number; box: (w: number, h: number) => Box; className: string; path: DriftPath }> = [
  { blur: 98, box: (w, h) => ({ left: -96, top: -96, width: 0.85 * w, height: 0.85 * h }), className: "-top-24 -left-24 h-[85%] w-[85%]", path: DRIFT_A },
  {
    blur: 108,
    box: (w, h) => ({ left: 0.2 * w + 64, top: 0.15 * h + 96, width: 0.8 * w, height: 0.85 * h }),
    className: "-right-16 -bottom-24 h-[85%] w-[80%]",
    path: DRIFT_B,
  },
];
const SATURATE = 1.5;
/**
 * CSS pixels per bitmap pixel, for the blurred copies and for the scene they
 * are drawn into: blurred by ~100 px, a picture an eighth of the size loses
 * nothing, and the window composites one small texture scaled up.
 */
const SCALE = 8;

/**
 * Draws a layer's copies at their poses `elapsed` into the drift into its
 * scene canvas, an eighth of the window's size. Where the web view composites
 * on the GPU, a drift step redraws only this small canvas; where it draws in
 * software, the window is painted again above it (see drift.ts).
 */
function paintScene(scene: HTMLCanvasElement, copies: readonly HTMLCanvasElement[], elapsed: number): void {
  const w = window.innerWidth;
  const h = window.innerHeight;
  const width = Math.max(1, Math.round(w / SCALE));
  const height = Math.max(1, Math.round(h / SCALE));
  if (scene.width !== width) scene.width = width;
  if (scene.height !== height) scene.height = height;
  const context = scene.getContext("2d");
  if (!context) return;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, width, height);
  COPIES.forEach((copy, index) => {
    const box = copy.box(w, h);
    const pose = poseAt(copy.path, elapsed);
    const reach = blurReach(copy.blur);
    // As the CSS transform of the box about its centre: translate, scale, rotate.
    context.setTransform(1 / SCALE, 0, 0, 1 / SCALE, 0, 0);
    context.translate(box.left + box.width / 2 + (pose.x / 100) * box.width, box.top + box.height / 2 + (pose.y / 100) * box.height);
    context.scale(pose.scale, pose.scale);
    context.rotate((pose.rotate * Math.PI) / 180);
    context.drawImage(copies[index], -box.width / 2 - reach, -box.height / 2 - reach, box.width + 2 * reach, box.height + 2 * reach);
  });
}

const ARTWORK_CSS_SIZE = 200;
const FADE_MS = 1000;
const HAND_OVER_MS = 1050;

function other(layer: LayerName): LayerName {
  return layer === "A" ? "B" : "A";
}

/** The blurred copies of a decoded artwork for the window's present size, or null. */
function blurredCopies({ image, readable }: { image: HTMLImageElement; readable: boolean }): HTMLCanvasElement[] | null {
  if (!readable) return null;
  const copies = COPIES.map((copy) => {
    const box = copy.box(window.innerWidth, window.innerHeight);
    return drawBlurredCopy(image, { width: box.width, height: box.height, blur: copy.blur, saturate: SATURATE, scale: SCALE });
  });
  return copies.every((canvas) => canvas !== null) ? copies : null;
}

/**
 * The full-window blurred artwork behind everything. A new artwork is loaded
 * off screen first, then fades in over the old one on the second of two
 * layers; a newer change cancels an older one still loading.
 */
export function AmbientBackdrop({ artworkUrl, className, playing = true }: AmbientBackdropProps) {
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
  const elapsed = useRef(0);
  // Each scene canvas with the copies it shows.
  const scenes = useRef(new Map<HTMLCanvasElement, readonly HTMLCanvasElement[]>());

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

  useEffect(
    () => () => {
      if (handOver.current !== null) clearTimeout(handOver.current);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  // Held, the backdrop stays where the drift left it.
  const held = !playing && drawsInSoftware();
  useEffect(() => {
    const element = stage.current;
    if (!element) return;
    const sceneCopies = scenes.current;
    const draw = (at: number) => {
      elapsed.current = at;
      sceneCopies.forEach((copies, scene) => paintScene(scene, copies, at));
      // Copies the canvas could not blur are blurred by the page and moved whole.
      COPIES.forEach((copy, index) => {
        const transform = transformOf(poseAt(copy.path, at));
        element.querySelectorAll<HTMLElement>(`[data-drift="${index}"]`).forEach((target) => (target.style.transform = transform));
      });
    };
    if (!held) return startDrift(draw, elapsed.current);
    draw(elapsed.current);
  }, [held]);

  /** Keeps the scene canvases known to the drift, painted as soon as they appear. */
  const sceneRef = (copies: readonly HTMLCanvasElement[]) => (scene: HTMLCanvasElement | null) => {
    if (!scene) return;
    scenes.current.set(scene, copies);
    paintScene(scene, copies, elapsed.current);
    return () => {
      scenes.current.delete(scene);
    };
  };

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
                (layer.copies ? (
                  <canvas ref={sceneRef(layer.copies)} data-scene className="absolute inset-0 size-full" />
                ) : (
                  COPIES.map((copy, index) => (
                    <div
                      key={index}
                      data-drift={index}
                      className={`absolute ${copy.className} bg-cover bg-center`}
                      style={{ backgroundImage: `url(${JSON.stringify(layer.src)})`, filter: `blur(${copy.blur}px) saturate(${SATURATE})` }}
                    />
                  ))
                ))}
            </div>
          );
        })}
      </div>
      <div className="ambient-veil absolute inset-0" />
    </div>
  );
}
