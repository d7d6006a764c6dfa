import { Music } from "lucide-react";
import type { ReactNode } from "react";
import { classNames } from "../classNames";
import { resolveArtworkUrl } from "./artwork";

export interface GlowArtworkProps {
  /** Artwork URL template. */
  artworkUrl?: string | null;
  alt: string;
  /** Edge length in CSS pixels. */
  size?: number;
  className?: string;
  glowClassName?: string;
  innerClassName?: string;
  imageClassName?: string;
  placeholderClassName?: string;
  onClick?: () => void;
  /** Drawn over the image. */
  children?: ReactNode;
}

/** Artwork in a rounded box with a blurred, saturated copy of itself glowing behind it. */
export function GlowArtwork({
  artworkUrl,
  alt,
  size = 200,
  className,
  glowClassName,
  innerClassName,
  imageClassName,
  placeholderClassName,
  onClick,
  children,
}: GlowArtworkProps) {
  const src = resolveArtworkUrl(artworkUrl, size);
  return (
    <div className={classNames("relative shrink-0", className)} style={{ width: size, height: size }} onClick={onClick}>
      {src && (
        <img
          src={src}
          alt=""
          aria-hidden="true"
          data-testid="artwork-glow"
          className={classNames(
            "pointer-events-none absolute -inset-2 size-[calc(100%+16px)] max-w-none rounded-2xl object-cover opacity-glow blur-[24px] saturate-150 transition-[opacity,filter] duration-500",
            glowClassName,
          )}
        />
      )}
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
