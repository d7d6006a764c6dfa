import { Heart, Music2 } from "lucide-react";
import type { PlaylistSummary } from "../data/catalogTypes";
import { resolveArtworkUrl } from "../foundation/components/artwork";

export interface PinnedSidebarProps {
  playlists: PlaylistSummary[];
  pinnedIds: string[];
  selectedId: string | null;
  hidden: boolean;
  onSelect: (id: string) => void;
}

/** The pinned playlists on the left edge, in the order of the user's playlists. */
export function PinnedSidebar({ playlists, pinnedIds, selectedId, hidden, onSelect }: PinnedSidebarProps) {
  const pinned = playlists.filter((playlist) => pinnedIds.includes(playlist.id));
  if (pinned.length === 0) return null;
  return (
    <nav
      data-testid="pinned-sidebar"
      aria-label="pinned playlists"
      className={`glass-pill absolute top-1/2 left-3 z-20 flex -translate-y-1/2 flex-col gap-2.5 rounded-[22px] border border-divider p-2 transition-[transform,opacity] duration-[360ms] ease-fluid ${
        hidden ? "pointer-events-none -translate-x-16 opacity-0" : ""
      }`}
    >
      {pinned.map((playlist) => {
        const selected = playlist.id === selectedId;
        return (
          <div key={playlist.id} className="group relative">
            {selected && <span className="absolute top-1/2 -left-2 h-5 w-1 -translate-y-1/2 rounded-full bg-brand" />}
            <button
              type="button"
              aria-label={playlist.name}
              aria-current={selected ? "true" : undefined}
              onClick={() => onSelect(playlist.id)}
              className={`flex size-11 items-center justify-center overflow-hidden rounded-xl shadow-sm transition-transform duration-300 ease-fluid group-hover:scale-110 ${
                selected ? "scale-105 outline-2 outline-offset-2 outline-brand" : ""
              } ${playlist.isFavoritePlaylist ? "bg-rose-500/20 text-rose-500" : "bg-input text-fg-muted"}`}
            >
              {playlist.isFavoritePlaylist ? (
                <Heart className="size-5 fill-current" />
              ) : playlist.artworkUrl ? (
                <img src={resolveArtworkUrl(playlist.artworkUrl, 100)} alt="" className="size-full object-cover" draggable={false} />
              ) : (
                <Music2 className="size-5" />
              )}
            </button>
            <span className="glass-island pointer-events-none absolute top-1/2 left-full ml-3 -translate-y-1/2 rounded-lg border border-divider px-2.5 py-1 text-xs font-semibold whitespace-nowrap text-fg opacity-0 shadow-lg transition-opacity group-hover:opacity-100">
              {playlist.name}
            </span>
          </div>
        );
      })}
    </nav>
  );
}
