/** Records of the local store as they cross the bridge (snake_case keys, as the host's columns). */

export interface TrackRecord {
  id: string;
  title: string;
  artist_name: string;
  album_name?: string | null;
  artwork_url?: string | null;
  /** Milliseconds. */
  duration_ms?: number | null;
  /** Opaque text the UI stores with the song. */
  raw_json?: string | null;
  /** Seconds since the epoch; the host writes its own clock on save. */
  updated_at: number;
}

export interface PlaylistRecord {
  id: string;
  name: string;
  description?: string | null;
  artwork_url?: string | null;
  /** A JSON array of song ids, in text form. */
  track_ids?: string | null;
  track_count: number;
  last_modified_date?: string | null;
  updated_at: number;
}

export interface PlayHistoryInput {
  track_id: string;
  track_title: string;
  artist_name: string;
  artwork_url?: string | null;
}

export interface PlayHistoryRecord {
  id: number;
  track_id: string;
  track_title: string;
  artist_name: string;
  artwork_url: string | null;
  played_at: number;
}

export interface FavoriteRecord {
  id: string;
  catalog_id?: string | null;
  title: string;
  artist_name: string;
  artwork_url?: string | null;
  duration_ms?: number | null;
  created_at: number;
}

export interface BlacklistInput {
  catalog_id: string;
  title: string;
  artist_name: string;
  artwork_url?: string | null;
}

export interface BlacklistRecord {
  catalog_id: string;
  title: string;
  artist_name: string;
  artwork_url: string | null;
  created_at: number;
}
