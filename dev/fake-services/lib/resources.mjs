// Turns fixture records into the JSON resources of the web API (data,
// attributes, relationships), with artwork and audio served by the fake
// services themselves.

import { findAlbum } from "../fixtures/catalog.mjs";

export function artworkTemplate(origin, key) {
  return `${origin}/fake-media/artwork/${encodeURIComponent(key)}/{w}x{h}bb.svg`;
}

export function audioUrl(origin, songId) {
  return `${origin}/fake-media/songs/${encodeURIComponent(songId)}.wav`;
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
