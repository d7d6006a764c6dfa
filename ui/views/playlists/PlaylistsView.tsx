import { useEffect, useEffectEvent, useState } from "react";
import { Heart, ListMusic, Pin, Plus, RefreshCw } from "lucide-react";
import type { PlaylistSummary } from "../../data/catalogTypes";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Artwork } from "../common/Artwork";
import { CardButton } from "../common/CardButton";
import { countText } from "../common/countText";
import { cardGrid, EmptyState, ViewScroll, ViewTitle } from "../common/layout";

export interface PlaylistsViewProps {
  /** The user's playlists as the layout last loaded them. */
  playlists: PlaylistSummary[];
  pinnedIds: string[];
  fetchPlaylists: () => Promise<PlaylistSummary[]>;
  onTogglePin: (playlistId: string) => void;
  onSelectPlaylist: (playlistId: string, isLibrary: boolean) => void;
  onNewPlaylist: () => void;
}

/** The user's library playlists, with the favourites mark, pins, a refresh from the service and New Playlist…. */
export function PlaylistsView({ playlists, pinnedIds, fetchPlaylists, onTogglePin, onSelectPlaylist, onNewPlaylist }: PlaylistsViewProps) {
  const { t } = useLocale();
  const [attempt, setAttempt] = useState(0);
  const [settledAttempt, setSettledAttempt] = useState(-1);
  const loading = settledAttempt !== attempt;

  const load = useEffectEvent((forAttempt: number) => {
    fetchPlaylists()
      .catch((error: unknown) => console.error("[PlaylistsView sync error]", error))
      .finally(() => setSettledAttempt(forAttempt));
  });

  useEffect(() => load(attempt), [attempt]);

  return (
    <ViewScroll testId="playlists-view">
      <ViewTitle
        icon={<ListMusic className="size-5" />}
        title={t.playlists.title}
        subtitle={countText(t.playlists.totalCountPrefix, playlists.length, t.playlists.totalCountSuffix)}
        aside={
          <div className="flex items-center gap-2">
          <button
            type="button"
            onClick={onNewPlaylist}
            className="glass-pill inline-flex items-center gap-2 rounded-full border border-divider px-4 py-2 text-sm font-semibold text-fg transition hover:border-brand-border"
          >
            <Plus className="size-4" />
            {t.playlistEdit.newPlaylist}
          </button>
          <button
            type="button"
            disabled={loading}
            onClick={() => setAttempt((n) => n + 1)}
            className="glass-pill inline-flex items-center gap-2 rounded-full border border-divider px-4 py-2 text-sm font-semibold text-fg transition hover:border-brand-border disabled:opacity-60"
          >
            <RefreshCw className={`size-4 ${loading ? "animate-spin" : ""}`} />
            {t.playlists.refreshCloud}
          </button>
          </div>
        }
      />

      {playlists.length === 0 ? (
        <EmptyState icon={<ListMusic className="size-10" />} title={t.playlists.empty} />
      ) : (
        <div className={cardGrid}>
          {playlists.map((playlist) => (
            <PlaylistCard
              key={playlist.id}
              playlist={playlist}
              pinned={pinnedIds.includes(playlist.id)}
              onTogglePin={() => onTogglePin(playlist.id)}
              onOpen={() => onSelectPlaylist(playlist.id, true)}
            />
          ))}
        </div>
      )}
    </ViewScroll>
  );
}

/** One of the user's playlists: a press opens it, its pin keeps it in the sidebar, its menu queues its songs. */
function PlaylistCard({
  playlist,
  pinned,
  onTogglePin,
  onOpen,
}: {
  playlist: PlaylistSummary;
  pinned: boolean;
  onTogglePin: () => void;
  onOpen: () => void;
}) {
  const { t } = useLocale();
  return (
    <CardButton
      label={playlist.name}
      collection={{ kind: "playlist", id: playlist.id, name: playlist.name, isLibrary: true }}
      onOpen={onOpen}
      className="group cursor-pointer outline-none"
    >
      <div className="relative aspect-square overflow-hidden rounded-xl shadow-[0_18px_40px_-24px_rgba(0,0,0,0.6)]">
        <Artwork
          url={playlist.artworkUrl}
          size={200}
          alt={playlist.name}
          className="size-full transition-transform duration-500 ease-fluid group-hover:scale-105"
        />
        {playlist.isFavoritePlaylist && (
          <span
            title={t.playlists.favoriteTitle}
            className="absolute top-2 left-2 flex size-7 items-center justify-center rounded-full bg-rose-500 text-white shadow"
          >
            <Heart className="size-3.5 fill-current" />
          </span>
        )}
        <button
          type="button"
          title={pinned ? t.playlists.unpinSidebar : t.playlists.pinSidebar}
          aria-label={pinned ? t.playlists.unpinSidebar : t.playlists.pinSidebar}
          aria-pressed={pinned}
          onClick={(e) => {
            e.stopPropagation();
            onTogglePin();
          }}
          className={`absolute top-2 right-2 flex size-8 items-center justify-center rounded-full backdrop-blur-md transition ${
            pinned
              ? "bg-amber-400 text-amber-950 shadow"
              : "bg-black/35 text-white opacity-0 group-hover:opacity-100 hover:bg-black/55"
          }`}
        >
          <Pin className={`size-3.5 ${pinned ? "fill-current" : ""}`} />
        </button>
      </div>
      <p className="mt-2.5 flex items-center gap-1.5 truncate text-sm font-semibold text-fg">
        {playlist.isFavoritePlaylist && <Heart className="size-3.5 shrink-0 fill-rose-500 text-rose-500" />}
        <span className="truncate">{playlist.name}</span>
      </p>
    </CardButton>
  );
}
