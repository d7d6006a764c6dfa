/** Web API resources turned into the UI's shapes, with the text fallbacks. */
import type { Track } from "../shared/trackTypes";
import type { AlbumSummary, ArtistSummary } from "./catalogTypes";
import type { ApiAttributes, ApiResource } from "./webApi";

/** A missing name, title or artist is shown as "-". */
export function textOrDash(value: string | undefined | null): string {
  return value ? value : "-";
}

/** Whole seconds from the API's milliseconds; 0 when it gives none. */
export function secondsOf(attributes: ApiAttributes | undefined): number {
  const ms = attributes?.durationInMillis;
  return typeof ms === "number" && ms > 0 ? Math.floor(ms / 1000) : 0;
}

export function artworkOf(attributes: ApiAttributes | undefined): string | undefined {
  return attributes?.artwork?.url || undefined;
}

export function isLibraryId(id: string): boolean {
  return id.startsWith("i.");
}

/** A song's catalogue id: playParams.catalogId, else its own id unless that is a library id. */
export function catalogIdOf(resource: ApiResource): string | undefined {
  return resource.attributes?.playParams?.catalogId || (isLibraryId(resource.id) ? undefined : resource.id);
}

/**
 * A song inside a playlist (catalogue or library): it is known by its
 * catalogue id, or dropped (null) when it has none.
 */
export function songToTrack(resource: ApiResource): Track | null {
  const catalogId = catalogIdOf(resource);
  return catalogId ? { ...catalogSongToTrack(resource), id: catalogId, catalogId } : null;
}

export function playlistSongsToTracks(resources: ApiResource[]): Track[] {
  return resources.map(songToTrack).filter((track): track is Track => track !== null);
}

/** A catalogue song as found by search: its id is a catalogue id, `catalogId` is not set. */
export function catalogSongToTrack(resource: ApiResource): Track {
  const attributes = resource.attributes;
  return {
    id: resource.id,
    title: textOrDash(attributes?.name),
    artist: textOrDash(attributes?.artistName),
    artworkUrl: artworkOf(attributes),
    duration: secondsOf(attributes),
  };
}

/** A catalogue song of an album or an artist: `catalogId` is its id. */
export function catalogSongWithId(resource: ApiResource): Track {
  return { ...catalogSongToTrack(resource), catalogId: resource.id };
}

export function albumSummaryOf(resource: ApiResource): AlbumSummary {
  const attributes = resource.attributes;
  return {
    id: resource.id,
    title: textOrDash(attributes?.name),
    artist: textOrDash(attributes?.artistName),
    artworkUrl: artworkOf(attributes),
    releaseDate: attributes?.releaseDate,
    trackCount: attributes?.trackCount ?? 0,
  };
}

export function artistSummaryOf(resource: ApiResource): ArtistSummary {
  const attributes = resource.attributes;
  return {
    id: resource.id,
    name: textOrDash(attributes?.name),
    genreNames: attributes?.genreNames ?? [],
    artworkUrl: artworkOf(attributes),
  };
}
