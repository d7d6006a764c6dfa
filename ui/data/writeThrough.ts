/**
 * What the catalogue client writes through to the local store: songs as
 * track records, fully fetched playlists and stations as playlist records.
 */
import type { Station, Track } from "../shared/trackTypes";
import { dbSaveTracks } from "../foundation/db";
import type { PlaylistRecord, TrackRecord } from "../foundation/records";

export function nowSeconds(): number {
  return Math.floor(Date.now() / 1000);
}

/**
 * A song as a track record. Songs of playlists keep their catalogue id in
 * `raw_json`; search and artist songs store none.
 */
export function trackRecordOf(track: Track, keepCatalogId: boolean): TrackRecord {
  return {
    id: track.id,
    title: track.title,
    artist_name: track.artist,
    album_name: null,
    artwork_url: track.artworkUrl ?? null,
    duration_ms: track.duration > 0 ? track.duration * 1000 : null,
    raw_json: keepCatalogId ? JSON.stringify({ catalogId: track.id }) : null,
    updated_at: nowSeconds(),
  };
}

/** Saves the songs without waiting; a failure is logged under `tag`. */
export function saveTracksInBackground(tracks: Track[], keepCatalogId: boolean, tag: string): void {
  if (tracks.length === 0) return;
  dbSaveTracks(tracks.map((track) => trackRecordOf(track, keepCatalogId))).catch((error: unknown) => {
    console.error(tag, error);
  });
}

export interface PlaylistRecordFields {
  id: string;
  name: string;
  description: string | null;
  artworkUrl?: string;
  lastModifiedDate?: string;
  trackIds: string[];
}

/** A fully fetched playlist: its songs' ids in playlist order. */
export function playlistRecordOf(fields: PlaylistRecordFields): PlaylistRecord {
  return {
    id: fields.id,
    name: fields.name,
    description: fields.description,
    artwork_url: fields.artworkUrl ?? null,
    track_ids: JSON.stringify(fields.trackIds),
    track_count: fields.trackIds.length,
    last_modified_date: fields.lastModifiedDate ?? null,
    updated_at: nowSeconds(),
  };
}

/** A station: kept by name and artwork, without songs. */
export function stationRecordOf(station: Station): PlaylistRecord {
  return {
    id: station.id,
    name: station.name,
    description: null,
    artwork_url: station.artworkUrl ?? null,
    track_ids: null,
    track_count: 0,
    last_modified_date: null,
    updated_at: nowSeconds(),
  };
}
