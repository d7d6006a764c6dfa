import type { ReactNode } from "react";
import { ArrowLeft } from "lucide-react";
import { GlowArtwork } from "../../foundation/components/GlowArtwork";

export interface DetailHeaderProps {
  backLabel: string;
  onBack: () => void;
  artwork: ReactNode;
  kind: string;
  title: string;
  children?: ReactNode;
}

/** Back button, artwork, kind label, title and whatever lines and buttons the view adds. */
export function DetailHeader({ backLabel, onBack, artwork, kind, title, children }: DetailHeaderProps) {
  return (
    <div className="mb-8">
      <button
        type="button"
        onClick={onBack}
        className="glass-pill mb-6 inline-flex items-center gap-2 rounded-full border border-divider px-3.5 py-1.5 text-sm font-semibold text-fg-secondary transition hover:text-fg"
      >
        <ArrowLeft className="size-4" />
        {backLabel}
      </button>
      <div className="flex flex-col gap-6 sm:flex-row sm:items-end">
        {artwork}
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold tracking-[0.18em] text-brand uppercase">{kind}</p>
          <h1 data-testid="detail-title" className="mt-2 line-clamp-2 text-3xl font-bold tracking-tight text-fg lg:text-4xl">
            {title}
          </h1>
          {children}
        </div>
      </div>
    </div>
  );
}

/** The square artwork of a detail header. */
export function DetailArtwork({ url, alt, round = false }: { url?: string | null; alt: string; round?: boolean }) {
  return (
    <GlowArtwork
      artworkUrl={url ?? undefined}
      alt={alt}
      size={round ? 200 : 192}
      round={round}
      innerClassName={round ? "rounded-full" : undefined}
    />
  );
}
