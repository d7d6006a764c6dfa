import { Play } from "lucide-react";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Artwork } from "./Artwork";
import { CardButton } from "./CardButton";
import type { SongCollection } from "./songActions";

export interface MediaCardProps {
  title: string;
  artworkUrl?: string | null;
  onClick: () => void;
  onPlay: () => void;
  playTitle?: string;
  /** The album or playlist whose songs the card's menu queues; without it the card has no menu. */
  collection?: SongCollection;
}

/** A square card with the artwork, its title over a dark gradient, and a play button. */
export function MediaCard({ title, artworkUrl, onClick, onPlay, playTitle, collection }: MediaCardProps) {
  const { t } = useLocale();
  return (
    <CardButton
      label={title}
      collection={collection}
      onOpen={onClick}
      className="group relative aspect-square cursor-pointer overflow-hidden rounded-xl shadow-[0_18px_40px_-24px_rgba(0,0,0,0.6)] outline-none focus-visible:ring-2 focus-visible:ring-brand"
    >
      <Artwork
        url={artworkUrl}
        size={300}
        alt={title}
        className="size-full transition-transform duration-500 ease-fluid group-hover:scale-105"
      />
      <div className="pointer-events-none absolute inset-0 bg-gradient-to-t from-black/75 via-black/15 to-transparent" />
      <p className="absolute right-14 bottom-3 left-3 truncate text-sm font-bold text-white">{title}</p>
      <button
        type="button"
        title={playTitle ?? t.common.play}
        aria-label={playTitle ?? t.common.play}
        onClick={(e) => {
          e.stopPropagation();
          onPlay();
        }}
        className="absolute right-3 bottom-2.5 flex size-8 items-center justify-center rounded-full bg-white/25 text-white backdrop-blur-md transition hover:scale-110 hover:bg-white/40"
      >
        <Play className="ml-0.5 size-3.5 fill-current" />
      </button>
    </CardButton>
  );
}
