import type { CSSProperties } from "react";
import type { SongBlacklist } from "../../data/useBlockedSongs";
import type { SongLike } from "../../data/useLikedSongs";
import { TrackRow } from "../../foundation/components/TrackRow";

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

/** A `TrackRow` wired to the favourite and blocked-song state of its song. */
export function SongRow({ song, likes, blocks, ...row }: SongRowProps) {
  const artworkUrl = song.artworkUrl ?? undefined;
  return (
    <TrackRow
      {...row}
      title={song.title}
      artist={song.artist}
      artworkUrl={artworkUrl}
      isLiked={likes.isSongLiked(song.id)}
      onToggleLike={() =>
        likes
          .toggleSongLike(song.id, { title: song.title, artist: song.artist, artworkUrl, duration: song.duration })
          .catch((error: unknown) => console.error("[toggleSongLike error]", error))
      }
      isBlocked={blocks.isSongBlacklisted(song.id, song.catalogId)}
      onToggleBlock={() =>
        blocks
          .toggleSongBlacklist(song.id, { catalogId: song.catalogId, title: song.title, artist: song.artist, artworkUrl })
          .catch((error: unknown) => console.error("[toggleSongBlacklist error]", error))
      }
    />
  );
}
