import { Music2, type LucideIcon } from "lucide-react";
import { resolveArtworkUrl } from "../../foundation/components/artwork";

export interface ArtworkProps {
  /** Apple artwork template with "{w}" and "{h}". */
  url?: string | null;
  /** CSS pixels the image is requested for. */
  size: number;
  alt?: string;
  className?: string;
  icon?: LucideIcon;
}

/** A square artwork image sized for the screen, or a placeholder icon without one. */
export function Artwork({ url, size, alt = "", className = "", icon: Icon = Music2 }: ArtworkProps) {
  if (!url) {
    return (
      <div className={`flex items-center justify-center bg-input text-fg-muted ${className}`}>
        <Icon className="size-1/3 max-h-10 max-w-10 opacity-70" />
      </div>
    );
  }
  return (
    <img
      src={resolveArtworkUrl(url, size)}
      alt={alt}
      draggable={false}
      loading="lazy"
      decoding="async"
      className={`object-cover ${className}`}
    />
  );
}
