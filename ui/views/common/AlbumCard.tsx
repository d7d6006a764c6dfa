import { Play } from "lucide-react";
import type { AlbumSummary } from "../../data/catalogTypes";
import { ArtistLink } from "../../foundation/components/ArtistLink";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Artwork } from "./Artwork";
import { CardButton } from "./CardButton";
import { cardGrid } from "./layout";

/** An album's square artwork with a play button over it, its title and its artist; its menu queues its songs. */
export function AlbumCard({ album, playTitle, onOpen, onPlay }: { album: AlbumSummary; playTitle: string; onOpen: () => void; onPlay: () => void }) {
  return (
    <CardButton
      label={album.title}
      collection={{ kind: "album", id: album.id, name: album.title }}
      onOpen={onOpen}
      className="group cursor-pointer outline-none"
    >
      <div className="relative aspect-square overflow-hidden rounded-xl shadow-[0_18px_40px_-24px_rgba(0,0,0,0.6)]">
        <Artwork
          url={album.artworkUrl}
          size={200}
          alt={album.title}
          className="size-full transition-transform duration-500 ease-fluid group-hover:scale-105"
        />
        <button
          type="button"
          title={playTitle}
          aria-label={playTitle}
          onClick={(e) => {
            e.stopPropagation();
            onPlay();
          }}
          className="bg-brand-gradient absolute top-1/2 left-1/2 flex size-12 -translate-x-1/2 -translate-y-1/2 scale-90 items-center justify-center rounded-full text-white opacity-0 shadow-lg transition group-hover:scale-100 group-hover:opacity-100"
        >
          <Play className="ml-0.5 size-5 fill-current" />
        </button>
      </div>
      <p className="mt-2.5 truncate text-sm font-semibold text-fg">{album.title}</p>
      <p className="truncate text-xs text-fg-muted">
        <ArtistLink name={album.artist} />
      </p>
    </CardButton>
  );
}

/** Albums as a grid of cards: a press opens one, its play button plays it. */
export function AlbumGrid({ albums, onOpen, onPlay }: { albums: AlbumSummary[]; onOpen: (id: string) => void; onPlay: (id: string) => void }) {
  const { t } = useLocale();
  return (
    <div className={cardGrid}>
      {albums.map((album) => (
        <AlbumCard
          key={album.id}
          album={album}
          playTitle={`${t.search.playAlbumPrefix}${album.title}${t.search.playAlbumSuffix}`}
          onOpen={() => onOpen(album.id)}
          onPlay={() => onPlay(album.id)}
        />
      ))}
    </div>
  );
}
