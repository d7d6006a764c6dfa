import { Ban, Disc3, Heart, ListEnd, ListPlus, ListStart, UserRound } from "lucide-react";
import { useCallback, useState, type CSSProperties } from "react";
import type { SongBlacklist } from "../../data/useBlockedSongs";
import type { SongLike } from "../../data/useLikedSongs";
import { TrackRow } from "../../foundation/components/TrackRow";
import { useLocale } from "../../foundation/i18n/useLocale";
import type { Track } from "../../shared/trackTypes";
import { PopupMenu, type MenuItem, type MenuPoint } from "./PopupMenu";
import { useSongActions } from "./songActions";

export type SongLikes = Pick<SongLike, "isSongLiked" | "toggleSongLike">;
export type SongBlocks = Pick<SongBlacklist, "isSongBlacklisted" | "toggleSongBlacklist">;

/** What a row needs to know about its song. */
export interface SongRowSong {
  id: string;
  catalogId?: string;
  title: string;
  artist: string;
  artworkUrl?: string | null;
  /** Whole seconds, when known. */
  duration?: number;
}

export interface SongRowProps {
  song: SongRowSong;
  rightText: string;
  index?: number;
  isCurrent: boolean;
  isPlaying?: boolean;
  likes: SongLikes;
  blocks: SongBlocks;
  onClick: () => void;
  onDoubleClick?: () => void;
  style?: CSSProperties;
  rowIndex?: number;
}

/**
 * A `TrackRow` wired to the favourite and blocked-song state of its song,
 * with the song menu where the layout gives its actions.
 */
export function SongRow({ song, likes, blocks, ...row }: SongRowProps) {
  const { t } = useLocale();
  const actions = useSongActions();
  const [menuAt, setMenuAt] = useState<MenuPoint | null>(null);
  const closeMenu = useCallback(() => setMenuAt(null), []);
  // The menu key may also send a context menu event after its own: the menu opened stays where it is.
  const openMenu = useCallback((at: MenuPoint) => setMenuAt((open) => open ?? at), []);
  const artworkUrl = song.artworkUrl ?? undefined;
  const isLiked = likes.isSongLiked(song.id);
  const isBlocked = blocks.isSongBlacklisted(song.id, song.catalogId);
  const toggleLike = () =>
    likes
      .toggleSongLike(song.id, { title: song.title, artist: song.artist, artworkUrl, duration: song.duration })
      .catch((error: unknown) => console.error("[toggleSongLike error]", error));
  const toggleBlock = () =>
    blocks
      .toggleSongBlacklist(song.id, { catalogId: song.catalogId, title: song.title, artist: song.artist, artworkUrl })
      .catch((error: unknown) => console.error("[toggleSongBlacklist error]", error));

  const menuItems = (): MenuItem[] => {
    if (!actions) return [];
    const track: Track = { ...song, artworkUrl, duration: song.duration ?? 0 };
    return [
      { label: t.songMenu.playNext, icon: <ListStart className="size-4" />, onSelect: () => actions.playNext([track]) },
      { label: t.songMenu.addToQueue, icon: <ListEnd className="size-4" />, onSelect: () => actions.addToQueue([track]) },
      { label: t.songMenu.addToPlaylist, icon: <ListPlus className="size-4" />, onSelect: () => actions.addToPlaylist([track]) },
      { label: t.songMenu.goToAlbum, icon: <Disc3 className="size-4" />, onSelect: () => actions.goToAlbum(track) },
      { label: t.songMenu.goToArtist, icon: <UserRound className="size-4" />, onSelect: () => actions.goToArtist(song.artist) },
      { label: isLiked ? t.common.unlike : t.common.like, icon: <Heart className="size-4" />, onSelect: toggleLike },
      { label: isBlocked ? t.common.unblock : t.common.block, icon: <Ban className="size-4" />, onSelect: toggleBlock },
    ];
  };

  return (
    <>
      <TrackRow
        {...row}
        title={song.title}
        artist={song.artist}
        artworkUrl={artworkUrl}
        isLiked={isLiked}
        onToggleLike={toggleLike}
        isBlocked={isBlocked}
        onToggleBlock={toggleBlock}
        onOpenMenu={actions ? openMenu : undefined}
      />
      {menuAt && <PopupMenu at={menuAt} label={song.title} items={menuItems()} onClose={closeMenu} />}
    </>
  );
}
