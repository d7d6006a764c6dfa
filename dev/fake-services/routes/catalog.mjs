// The catalogue part of the fake Apple Music web API: search and
// suggestions, albums (also a song's album), artists' top songs and albums, playlists with their tracks, and
// the personal station. Answers follow the web API's JSON shapes (data,
// attributes, relationships, next, meta.total); every route needs the
// developer token.

import { albums, artists, findAlbum, findArtist, findPlaylist, findSong, songs, stations } from "../fixtures/catalog.mjs";
import { requireDeveloperToken, requireUserToken } from "../lib/auth.mjs";
import {
  albumResource,
  artistResource,
  nextLink,
  pageOf,
  playlistResource,
  songResource,
  stationResource,
} from "../lib/resources.mjs";
import { sendError, sendJson } from "../lib/respond.mjs";

const SEARCH_TYPES = {
  songs: { items: () => songs, text: (song) => [song.name, song.artistName], resource: songResource },
  albums: { items: () => albums, text: (album) => [album.name, album.artistName], resource: (album, origin) => albumResource(album, origin, songsOfAlbum(album)) },
  artists: { items: () => artists, text: (artist) => [artist.name], resource: artistResource },
};

function songsOfAlbum(album) {
  return songs.filter((song) => song.albumId === album.id);
}

function matches(texts, term) {
  return texts.some((text) => text.toLowerCase().includes(term));
}

/** A page of a catalogue playlist's songs: `data`, `next` and meta.total. */
function playlistTracksPage(ctx, playlist, query, limits) {
  const path = `catalog/${ctx.params.storefront}/playlists/${playlist.id}/tracks`;
  const page = pageOf(playlist.songIds, query, limits);
  return {
    href: `/v1/${path}`,
    next: nextLink(ctx, path, {}, page.offset, page.items.length, playlist.songIds.length),
    data: page.items.map((id) => songResource(findSong(id), ctx.origin)),
    meta: { total: playlist.songIds.length },
  };
}

export const routes = [
  {
    method: "GET",
    path: "/v1/catalog/:storefront/search",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const term = (ctx.query.get("term") ?? "").trim();
      if (!term) return sendError(res, 400, "Missing term");
      const types = (ctx.query.get("types") ?? "songs").split(",").filter((type) => type in SEARCH_TYPES);
      const results = {};
      for (const type of types) {
        const { items, text, resource } = SEARCH_TYPES[type];
        const found = items().filter((item) => matches(text(item), term.toLowerCase()));
        const page = pageOf(found, ctx.query, { defaultLimit: 5, maxLimit: 50 });
        if (page.items.length === 0) continue;
        const path = `catalog/${ctx.params.storefront}/search`;
        const next = nextLink(ctx, path, { term, types: type }, page.offset, page.items.length, found.length);
        results[type] = { href: `/v1/${path}?term=${encodeURIComponent(term)}`, next, data: page.items.map((item) => resource(item, ctx.origin)) };
      }
      sendJson(res, 200, { results, meta: { results: { order: Object.keys(results), rawOrder: Object.keys(results) } } });
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/search/suggestions",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const term = (ctx.query.get("term") ?? "").trim().toLowerCase();
      if (!term || ctx.query.get("kinds") !== "terms") return sendError(res, 400, "Needs term and kinds=terms");
      const limit = Math.min(Math.max(Number(ctx.query.get("limit")) || 10, 1), 10);
      const names = [...artists.map((a) => a.name), ...albums.map((a) => a.name), ...songs.map((s) => s.name)];
      const suggestions = [...new Set(names.filter((name) => name.toLowerCase().startsWith(term)))]
        .slice(0, limit)
        .map((name) => ({ kind: "terms", searchTerm: name.toLowerCase(), displayTerm: name }));
      sendJson(res, 200, { results: { suggestions } });
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/albums/:id",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const album = findAlbum(ctx.params.id);
      if (!album) return sendError(res, 404, "Resource Not Found");
      sendJson(res, 200, { data: [albumResource(album, ctx.origin, songsOfAlbum(album))] });
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/songs/:id/albums",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const song = findSong(ctx.params.id);
      const album = song && findAlbum(song.albumId);
      if (!album) return sendError(res, 404, "Resource Not Found");
      sendJson(res, 200, { data: [albumResource(album, ctx.origin, songsOfAlbum(album))] });
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/artists/:id/view/top-songs",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const artist = findArtist(ctx.params.id);
      if (!artist) return sendError(res, 404, "Resource Not Found");
      const own = songs.filter((song) => song.artistName === artist.name);
      const page = pageOf(own, ctx.query, { defaultLimit: 10, maxLimit: 50 });
      const path = `catalog/${ctx.params.storefront}/artists/${artist.id}/view/top-songs`;
      sendJson(res, 200, {
        next: nextLink(ctx, path, {}, page.offset, page.items.length, own.length),
        data: page.items.map((song) => songResource(song, ctx.origin)),
      });
    },
  },
  {
    // The artist's `albums` relationship, a page at a time.
    method: "GET",
    path: "/v1/catalog/:storefront/artists/:id/albums",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const artist = findArtist(ctx.params.id);
      if (!artist) return sendError(res, 404, "Resource Not Found");
      const own = albums.filter((album) => album.artistId === artist.id);
      const page = pageOf(own, ctx.query, { defaultLimit: 25, maxLimit: 100 });
      const path = `catalog/${ctx.params.storefront}/artists/${artist.id}/albums`;
      sendJson(res, 200, {
        href: `/v1/${path}`,
        next: nextLink(ctx, path, { limit: String(page.limit) }, page.offset, page.items.length, own.length),
        data: page.items.map((album) => albumResource(album, ctx.origin, songsOfAlbum(album))),
        meta: { total: own.length },
      });
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/playlists/:id",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const playlist = findPlaylist(ctx.params.id);
      if (!playlist) return sendError(res, 404, "Resource Not Found");
      const trackQuery = new URLSearchParams();
      if (ctx.query.has("limit[tracks]")) trackQuery.set("limit", ctx.query.get("limit[tracks]"));
      const tracks = playlistTracksPage(ctx, playlist, trackQuery, { defaultLimit: 100, maxLimit: 300 });
      sendJson(res, 200, { data: [playlistResource(playlist, ctx.origin, tracks)] });
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/playlists/:id/tracks",
    handle(req, res, ctx) {
      if (!requireDeveloperToken(req, res, ctx)) return;
      const playlist = findPlaylist(ctx.params.id);
      if (!playlist) return sendError(res, 404, "Resource Not Found");
      sendJson(res, 200, playlistTracksPage(ctx, playlist, ctx.query, { defaultLimit: 100, maxLimit: 300 }));
    },
  },
  {
    method: "GET",
    path: "/v1/catalog/:storefront/stations",
    handle(req, res, ctx) {
      // The personal station is the signed-in user's: the web API needs the user token for it.
      if (!requireUserToken(req, res, ctx)) return;
      if (ctx.query.get("filter[identity]") !== "personal") return sendError(res, 400, "Only filter[identity]=personal is offered");
      const personal = stations.filter((station) => station.identity === "personal");
      sendJson(res, 200, { data: personal.map((station) => stationResource(station, ctx.origin)) });
    },
  },
];
