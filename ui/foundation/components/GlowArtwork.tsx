import { Music } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { classNames } from "../classNames";
import { resolveArtworkUrl } from "./artwork";
import { blurReach, drawBlurredCopy } from "./blurredArtwork";
import { CanvasCopy } from "./CanvasCopy";
import { preloadArtwork } from "./preload";

export interface GlowArtworkProps {
  /** Artwork URL template. */
  artworkUrl?: string | null;
  alt: string;
  /** Edge length in CSS pixels. */
  size?: number;
  className?: string;
  /** How far the glow reaches past the box before blurring, its blur and saturation. */
  glowSpread?: number;
  glowBlur?: number;
  glowSaturate?: number;
  /** A round glow (for round artwork). */
  round?: boolean;
  innerClassName?: string;
  imageClassName?: string;
  placeholderClassName?: string;
  onClick?: () => void;
  /** Drawn over the image. */
  children?: ReactNode;
}

/** The glow's bitmap stands for this many blur pixels per bitmap pixel's standard deviation. */
const BITMAP_BLUR = 6;

interface Glow {
  src: string;
  canvas: HTMLCanvasElement;
}

/**
 * Artwork in a rounded box with a blurred, saturated copy of itself glowing
 * behind it. The copy is blurred once per artwork into a small bitmap; where
 * the canvas cannot blur, the page blurs the image instead.
 */
export function GlowArtwork({
  artworkUrl,
  alt,
  size = 200,
  className,
  glowSpread = 8,
  glowBlur = 24,
  glowSaturate = 1.5,
  round = false,
  innerClassName,
  imageClassName,
  placeholderClassName,
  onClick,
  children,
}: GlowArtworkProps) {
  const src = resolveArtworkUrl(artworkUrl, size);
  const box = useRef<HTMLDivElement>(null);
  const [glow, setGlow] = useState<Glow | null>(null);

  useEffect(() => {
    if (!src) return;
    const loading = preloadArtwork(src);
    loading.ready.then(
      ({ image, readable }) => {
        if (!readable) return;
        const edge = (box.current?.offsetWidth || size) + 2 * glowSpread;
        const canvas = drawBlurredCopy(image, {
          width: edge,
          height: edge,
          blur: glowBlur,
          saturate: glowSaturate,
          scale: Math.max(1, glowBlur / BITMAP_BLUR),
          round,
        });
        if (canvas) setGlow({ src, canvas });
      },
      () => {
        // The image itself shows the failure (or the placeholder); the glow stays as it was.
      },
    );
    return loading.cancel;
  }, [src, size, glowSpread, glowBlur, glowSaturate, round]);

  const shape = round ? "rounded-full" : "rounded-2xl";
  return (
    <div ref={box} className={classNames("relative shrink-0", className)} style={{ width: size, height: size }} onClick={onClick}>
      {src &&
        (glow?.src === src ? (
          <CanvasCopy
            canvas={glow.canvas}
            reach={glowSpread + blurReach(glowBlur)}
            className="opacity-glow transition-opacity duration-500"
          />
        ) : (
          <img
            src={src}
            alt=""
            aria-hidden="true"
            data-testid="artwork-glow"
            className={classNames("pointer-events-none absolute max-w-none object-cover opacity-glow transition-opacity duration-500", shape)}
            style={{
              inset: -glowSpread,
              width: `calc(100% + ${2 * glowSpread}px)`,
              height: `calc(100% + ${2 * glowSpread}px)`,
              filter: `blur(${glowBlur}px) saturate(${glowSaturate})`,
            }}
          />
        ))}
      <div
        className={classNames(
          "relative size-full overflow-hidden rounded-2xl bg-input shadow-xl shadow-black/25",
          innerClassName,
        )}
      >
        {src ? (
          <img src={src} alt={alt} className={classNames("size-full object-cover", imageClassName)} draggable={false} />
        ) : (
          <Music
            aria-label={alt}
            className={classNames("size-full p-[30%] text-fg-muted", placeholderClassName)}
          />
        )}
        {children}
      </div>
    </div>
  );
}
