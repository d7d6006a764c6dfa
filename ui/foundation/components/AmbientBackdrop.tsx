import { useEffect, useRef, useState } from "react";
import { classNames } from "../classNames";
import { resolveArtworkUrl } from "./artwork";

export interface AmbientBackdropProps {
  /** Artwork URL template; an empty one leaves the backdrop as it is. */
  artworkUrl?: string | null;
  className?: string;
}

type LayerName = "A" | "B";
interface Layer {
  src: string;
  opacity: number;
}

const ARTWORK_CSS_SIZE = 200;
const FADE_MS = 1000;
const HAND_OVER_MS = 1050;

/** Loads and decodes an image off screen. `cancel` drops it; its promise then never settles. */
function preload(src: string): { ready: Promise<void>; cancel: () => void } {
  const image = new Image();
  let cancelled = false;
  const ready = new Promise<void>((resolve, reject) => {
    const settle = (ok: boolean) => {
      if (cancelled) return;
      if (ok) resolve();
      else reject(new Error(`图片加载失败: ${src}`));
    };
    if (typeof image.decode === "function") {
      image.src = src;
      image.decode().then(
        () => settle(true),
        () => settle(false),
      );
    } else {
      image.onload = () => settle(true);
      image.onerror = () => settle(false);
      image.src = src;
    }
  });
  return {
    ready,
    cancel: () => {
      cancelled = true;
      image.onload = null;
      image.onerror = null;
      image.src = "";
    },
  };
}

function other(layer: LayerName): LayerName {
  return layer === "A" ? "B" : "A";
}

/**
 * The full-window blurred artwork behind everything. A new artwork is loaded
 * off screen first, then fades in over the old one on the second of two
 * layers; a newer change cancels an older one still loading.
 */
export function AmbientBackdrop({ artworkUrl, className }: AmbientBackdropProps) {
  const initial = resolveArtworkUrl(artworkUrl, ARTWORK_CSS_SIZE);
  const [layers, setLayers] = useState<Record<LayerName, Layer>>({
    A: { src: initial, opacity: 1 },
    B: { src: "", opacity: 0 },
  });
  const [top, setTop] = useState<LayerName>("A");
  const shown = useRef({ src: initial, top: "A" as LayerName });
  const handOver = useRef<ReturnType<typeof setTimeout> | null>(null);
  const frame = useRef<number | null>(null);

  const src = resolveArtworkUrl(artworkUrl, ARTWORK_CSS_SIZE);

  useEffect(() => {
    if (!src || src === shown.current.src) return;
    const loading = preload(src);
    loading.ready.then(
      () => {
        if (handOver.current !== null) clearTimeout(handOver.current);
        if (frame.current !== null) cancelAnimationFrame(frame.current);
        const base = shown.current.top;
        const incoming = other(base);
        shown.current = { src, top: incoming };
        setLayers((current) => ({ ...current, [incoming]: { src, opacity: 0 } }));
        setTop(incoming);
        frame.current = requestAnimationFrame(() => {
          frame.current = null;
          setLayers((current) => ({ ...current, [incoming]: { src, opacity: 1 } }));
        });
        handOver.current = setTimeout(() => {
          handOver.current = null;
          setLayers((current) => ({ ...current, [base]: { src: "", opacity: 0 } }));
        }, HAND_OVER_MS);
      },
      (error: unknown) => console.warn("[AmbientBackdrop image error]", error),
    );
    return loading.cancel;
  }, [src]);

  useEffect(
    () => () => {
      if (handOver.current !== null) clearTimeout(handOver.current);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  return (
    <div className={classNames("pointer-events-none fixed inset-0 -z-10 overflow-hidden", className)} aria-hidden="true">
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
              {layer.src && (
                <>
                  <div
                    className="absolute -top-24 -left-24 h-[85%] w-[85%] animate-drift-a bg-cover bg-center blur-[90px] saturate-150"
                    style={{ backgroundImage: `url(${JSON.stringify(layer.src)})` }}
                  />
                  <div
                    className="absolute -right-16 -bottom-24 h-[85%] w-[80%] animate-drift-b bg-cover bg-center blur-[100px] saturate-150"
                    style={{ backgroundImage: `url(${JSON.stringify(layer.src)})` }}
                  />
                </>
              )}
            </div>
          );
        })}
      </div>
      <div className="ambient-veil absolute inset-0" />
    </div>
  );
}
