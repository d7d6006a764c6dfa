/** The shapes into which the web API's answers are turned for the views. */
import type { Track } from "../shared/trackTypes";

export interface AlbumSummary {
  id: string;
  title: string;
  artist: string;
  artworkUrl?: string;
  /** As the web API gives it ("2021-05-14"); absent when it gives none. */
  releaseDate?: string;
  trackCount: number;
}

export interface ArtistSummary {
  id: string;
  name: string;
  genreNames: string[];
  artworkUrl?: string;
}

export interface SearchOptions {
  /** Resource types to search; songs, albums and artists when absent or empty. */
  types?: string[];
  /** 25 when absent; clamped to 1..50. */
  limit?: number;
  offset?: number;
}

export interface SearchResults {
  songs: Track[];
  albums: AlbumSummary[];
  artists: ArtistSummary[];
  hasMoreSongs: boolean;
  hasMoreAlbums: boolean;
  nextOffset: number;
}

/** A playlist, or an album (its artist as `curatorName`). A cached playlist has no `curatorName`. */
export interface PlaylistDetails {
  id: string;
  name: string;
  description: string;
  artworkUrl?: string;
  curatorName?: string;
  totalTrackCount: number;
  lastModifiedDate?: string;
  tracks: Track[];
}

/** One of the user's library playlists. */
export interface PlaylistSummary {
  id: string;
  name: string;
  description: string;
  artworkUrl?: string;
  canEdit: boolean;
  hasCatalog: boolean;
  globalId?: string;
  lastModifiedDate?: string;
  /** The account's favourite-songs playlist, kept by the service. */
  isFavoritePlaylist: boolean;
}

export interface ArtistSongsPage {
  tracks: Track[];
  hasMore: boolean;
  nextOffset: number;
}

export interface DualFlagships {
  todayHits: PlaylistDetails;
  todayBest: PlaylistDetails;
}
