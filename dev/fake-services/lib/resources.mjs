// Turns fixture records into the JSON resources of the web API (data,
// attributes, relationships), with artwork and audio served by the fake
// services themselves.

import { clearStreamsAreAac, findAlbum } from "../fixtures/catalog.mjs";
import { ApiError } from "./respond.mjs";

export function artworkTemplate(origin, key) {
  return `${origin}/fake-media/artwork/${encodeURIComponent(key)}/{w}x{h}bb.svg`;
}

/** A song's clear stream: a WAV preview, or the whole song as AAC (lengthenSongs()). */
export function audioUrl(origin, songId) {
  return `${origin}/fake-media/songs/${encodeURIComponent(songId)}.${clearStreamsAreAac() ? "m4a" : "wav"}`;
}

export function songResource(song, origin) {
  const album = findAlbum(song.albumId);
  return {
    id: song.id,
    type: "songs",
    href: `/v1/catalog/us/songs/${song.id}`,
    attributes: {
      name: song.name,
      artistName: song.artistName,
      albumName: album?.name ?? "",
      durationInMillis: song.durationInMillis,
      trackNumber: song.trackNumber,
      genreNames: album ? [album.genre] : [],
      artwork: { url: artworkTemplate(origin, song.albumId), width: 1200, height: 1200 },
      playParams: { id: song.id, kind: "song" },
      url: `${origin}/fake-media/songs/${song.id}`,
    },
  };
}

/**
 * The answer's `next` link for the page after `offset + count` items of
 * `total`. Like the web API's, it carries the offset but not the `limit`: a
 * client that follows it as it is gets the next page at the default size.
 */
export function nextLink(ctx, path, query, offset, count, total) {
  const after = offset + count;
  if (count === 0 || after >= total) return undefined;
  const params = new URLSearchParams({ ...query, offset: String(after) });
  const relative = `${path}?${params}`;
  // Tests switch the form of next links: the web API's own "/v1/…" paths
  // (default), paths relative to the API base, or absolute URLs.
  switch (ctx.state.nextLinkForm) {
    case "relative":
      return relative;
    case "absolute":
      return `${ctx.origin}/v1/${relative}`;
    default:
      return `/v1/${relative}`;
  }
}

/**
 * One page of `items` as the web API pages them: `limit` (the default when
 * absent) and `offset` from the query. Like the web API, a `limit` that is not
 * a whole number from 1 to `maxLimit` is refused (400), not clamped.
 */
export function pageOf(items, query, { defaultLimit, maxLimit }) {
  const asked = query.get("limit");
  const limit = asked === null ? defaultLimit : Number(asked);
  if (!Number.isInteger(limit) || limit < 1 || limit > maxLimit) {
    throw new ApiError(400, `Invalid Parameter Value: limit must be from 1 to ${maxLimit}`);
  }
  const offset = Math.max(Number(query.get("offset")) || 0, 0);
  return { items: items.slice(offset, offset + limit), limit, offset };
}

export function albumResource(album, origin, songs) {
  const attributes = {
    name: album.name,
    artistName: album.artistName,
    artwork: { url: artworkTemplate(origin, album.id), width: 1200, height: 1200 },
    genreNames: [album.genre],
    trackCount: songs.length,
    playParams: { id: album.id, kind: "album" },
  };
  if (album.releaseDate) attributes.releaseDate = album.releaseDate;
  if (album.editorialNotes) attributes.editorialNotes = album.editorialNotes;
  return {
    id: album.id,
    type: "albums",
    href: `/v1/catalog/us/albums/${album.id}`,
    attributes,
    relationships: {
      tracks: { href: `/v1/catalog/us/albums/${album.id}/tracks`, data: songs.map((song) => songResource(song, origin)) },
    },
  };
}

export function artistResource(artist, origin) {
  return {
    id: artist.id,
    type: "artists",
    href: `/v1/catalog/us/artists/${artist.id}`,
    attributes: {
      name: artist.name,
      genreNames: artist.genreNames,
      artwork: { url: artworkTemplate(origin, artist.id), width: 1000, height: 1000 },
    },
  };
}

/** A catalogue playlist; `tracks` (its relationship) only when asked for. */
export function playlistResource(playlist, origin, tracks) {
  const attributes = {
    name: playlist.name,
    curatorName: playlist.curatorName,
    artwork: { url: artworkTemplate(origin, playlist.id), width: 1080, height: 1080 },
    playlistType: "editorial",
    playParams: { id: playlist.id, kind: "playlist" },
  };
  if (playlist.description) attributes.description = playlist.description;
  if (playlist.lastModifiedDate) attributes.lastModifiedDate = playlist.lastModifiedDate;
  const resource = {
    id: playlist.id,
    type: "playlists",
    href: `/v1/catalog/us/playlists/${playlist.id}`,
    attributes,
  };
  if (tracks) resource.relationships = { tracks };
  return resource;
}

export function stationResource(station, origin) {
  return {
    id: station.id,
    type: "stations",
    href: `/v1/catalog/us/stations/${station.id}`,
    attributes: {
      name: station.name,
      artwork: { url: artworkTemplate(origin, station.id), width: 1000, height: 1000 },
      isLive: false,
      playParams: { id: station.id, kind: "radioStation" },
    },
  };
}

/**
 * A library song: `libraryId` with the catalogue id in playParams when it has
 * one (`catalogId` null for an uploaded song).
 */
export function librarySongResource({ libraryId, catalogId, name, artistName, durationInMillis, artworkKey }, origin) {
  const playParams = { id: libraryId, kind: "song", isLibrary: true, reporting: true };
  if (catalogId) playParams.catalogId = catalogId;
  return {
    id: libraryId,
    type: "library-songs",
    href: `/v1/me/library/songs/${libraryId}`,
    attributes: {
      name,
      artistName,
      durationInMillis,
      artwork: { url: artworkTemplate(origin, artworkKey), width: 1200, height: 1200 },
      playParams,
    },
  };
}
