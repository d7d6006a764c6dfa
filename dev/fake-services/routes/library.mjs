// The account part of the fake Apple Music web API: library playlists with
// their songs, recommendations and song ratings. Every route needs both
// tokens. Ratings live in the server's state (cleared by `reset`); the
// favourites playlist holds the loved songs of the moment, and its
// lastModifiedDate moves on with every change of a love rating. Playlists
// created and songs added to them are kept in the state too.

import { findPlaylist, findSong, findStation } from "../fixtures/catalog.mjs";
import {
  favoritesPlaylist,
  initialLovedSongIds,
  libraryPlaylists,
  librarySongId,
  recommendations,
  uploadedSongs,
} from "../fixtures/library.mjs";
import { requireUserToken } from "../lib/auth.mjs";
import {
  artworkTemplate,
  librarySongResource,
  nextLink,
  pageOf,
  playlistResource,
  stationResource,
} from "../lib/resources.mjs";
import { sendError, sendJson } from "../lib/respond.mjs";

const FAVORITES_FIRST_MODIFIED = Date.parse("2026-12-12T08:00:00Z");

/** The ratings of the account, catalogue id -> 1 (love) or -1 (dislike). */
function ratings(ctx) {
  if (!ctx.state.ratings) {
    ctx.state.ratings = new Map(initialLovedSongIds.map((id) => [id, 1]));
    ctx.state.favoriteChanges = 0;
  }
  return ctx.state.ratings;
}

function favoritesModified(ctx) {
  ratings(ctx);
  return new Date(FAVORITES_FIRST_MODIFIED + ctx.state.favoriteChanges * 60_000).toISOString().replace(".000Z", "Z");
}

/** The user's playlist edits: playlists created, and songs added to the fixture ones by id. */
function edits(ctx) {
  ctx.state.playlistEdits ??= { created: [], added: new Map(), modified: new Map() };
  return ctx.state.playlistEdits;
}

/** Every library playlist of the account, the favourites one last. */
function allPlaylists(ctx) {
  const lovedIds = [...ratings(ctx)].filter(([, value]) => value === 1).map(([id]) => id);
  const { created, added, modified } = edits(ctx);
  const edited = (playlist) =>
    added.has(playlist.id)
      ? { ...playlist, entries: [...playlist.entries, ...added.get(playlist.id)], lastModifiedDate: modified.get(playlist.id) }
      : playlist;
  return [
    ...libraryPlaylists.map(edited),
    ...created.map(edited),
    {
      ...favoritesPlaylist,
      canEdit: false,
      hasCatalog: true,
      lastModifiedDate: favoritesModified(ctx),
      entries: lovedIds,
    },
  ];
}

/** A playlist entry (a catalogue id or an uploaded song's id) as a library song. */
function libraryEntry(entryId) {
  const uploaded = uploadedSongs.find((song) => song.id === entryId);
  if (uploaded) return { ...uploaded, libraryId: uploaded.id, catalogId: null, artworkKey: uploaded.id };
  const song = findSong(entryId);
  return { ...song, libraryId: librarySongId(song.id), catalogId: song.id, artworkKey: song.albumId };
}

function libraryPlaylistResource(playlist, origin) {
  const playParams = { id: playlist.id, kind: "playlist", isLibrary: true };
  if (playlist.globalId) playParams.globalId = playlist.globalId;
  const attributes = {
    name: playlist.name,
    canEdit: playlist.canEdit,
    hasCatalog: playlist.hasCatalog,
    isPublic: false,
    dateAdded: "2026-01-05T10:00:00Z",
    lastModifiedDate: playlist.lastModifiedDate,
    artwork: { url: artworkTemplate(origin, playlist.id), width: 1200, height: 1200 },
    playParams,
  };
  if (playlist.description) attributes.description = { standard: playlist.description };
  return { id: playlist.id, type: "library-playlists", href: `/v1/me/library/playlists/${playlist.id}`, attributes };
}

function libraryTracksPage(ctx, playlist, query) {
  const path = `me/library/playlists/${playlist.id}/tracks`;
  const page = pageOf(playlist.entries, query, { defaultLimit: 100, maxLimit: 100 });
  return {
    href: `/v1/${path}`,
    next: nextLink(ctx, path, {}, page.offset, page.items.length, playlist.entries.length),
    data: page.items.map((entry) => librarySongResource(libraryEntry(entry), ctx.origin)),
    meta: { total: playlist.entries.length },
  };
}

function findLibraryPlaylist(ctx) {
  return allPlaylists(ctx).find((playlist) => playlist.id === ctx.params.id) ?? null;
}

/** The rating body the web API takes: {"type": "ratings", "attributes": {"value": 1 | -1}}. */
async function readRatingValue(ctx) {
  try {
    const body = JSON.parse(await ctx.readBody());
    const value = body?.attributes?.value;
    return body?.type === "ratings" && (value === 1 || value === -1) ? value : null;
  } catch {
    return null;
  }
}

function ratingAnswer(id, value) {
  return { data: [{ id, type: "ratings", href: `/v1/me/ratings/songs/${id}`, attributes: { value } }] };
}

function setRating(ctx, id, value) {
  const table = ratings(ctx);
  const wasLoved = table.get(id) === 1;
  if (value === undefined) table.delete(id);
  else table.set(id, value);
  if (wasLoved !== (value === 1)) ctx.state.favoriteChanges += 1;
}

/**
 * The songs of a create or add body ({"data": [{"id", "type"}]}) as playlist
 * entries (catalogue ids, or uploaded songs' ids); null when any is unknown.
 */
function entriesOf(items) {
  if (!Array.isArray(items) || items.length === 0) return null;
  const entries = items.map((item) => {
    if (item?.type === "songs" && findSong(item.id)) return item.id;
    if (item?.type !== "library-songs" || typeof item.id !== "string") return null;
    if (uploadedSongs.some((song) => song.id === item.id)) return item.id;
    const catalogId = item.id.startsWith("i.L") ? item.id.slice(3) : "";
    return findSong(catalogId) ? catalogId : null;
  });
  return entries.includes(null) ? null : entries;
}

async function readJsonBody(ctx) {
  try {
    return JSON.parse(await ctx.readBody());
  } catch {
    return null;
  }
}

function nowStamp() {
  return new Date().toISOString().replace(/\.\d{3}Z$/, "Z");
}

export const routes = [
  {
    method: "GET",
    path: "/v1/me/library/playlists",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const all = allPlaylists(ctx);
      const page = pageOf(all, ctx.query, { defaultLimit: 25, maxLimit: 100 });
      sendJson(res, 200, {
        next: nextLink(ctx, "me/library/playlists", {}, page.offset, page.items.length, all.length),
        data: page.items.map((playlist) => libraryPlaylistResource(playlist, ctx.origin)),
        meta: { total: all.length },
      });
    },
  },
  {
    method: "POST",
    path: "/v1/me/library/playlists",
    async handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const body = await readJsonBody(ctx);
      const name = body?.attributes?.name;
      if (typeof name !== "string" || name.trim() === "") return sendError(res, 400, "A playlist needs a name");
      const tracks = body?.relationships?.tracks?.data;
      const entries = tracks === undefined ? [] : entriesOf(tracks);
      if (entries === null) return sendError(res, 400, "Unknown track");
      const { created } = edits(ctx);
      const playlist = {
        id: `p.fenwa-new-${created.length + 1}`,
        name: name.trim(),
        description: typeof body.attributes.description === "string" ? body.attributes.description : undefined,
        canEdit: true,
        hasCatalog: false,
        lastModifiedDate: nowStamp(),
        entries,
      };
      created.push(playlist);
      sendJson(res, 201, { data: [libraryPlaylistResource(playlist, ctx.origin)] });
    },
  },
  {
    method: "POST",
    path: "/v1/me/library/playlists/:id/tracks",
    async handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const playlist = findLibraryPlaylist(ctx);
      if (!playlist) return sendError(res, 404, "Resource Not Found");
      if (!playlist.canEdit) return sendError(res, 403, "Forbidden");
      const entries = entriesOf((await readJsonBody(ctx))?.data);
      if (entries === null) return sendError(res, 400, "Unknown track");
      const { added, modified } = edits(ctx);
      added.set(playlist.id, [...(added.get(playlist.id) ?? []), ...entries]);
      modified.set(playlist.id, nowStamp());
      res.writeHead(204);
      res.end();
    },
  },
  {
    method: "GET",
    path: "/v1/me/library/playlists/:id",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const playlist = findLibraryPlaylist(ctx);
      if (!playlist) return sendError(res, 404, "Resource Not Found");
      const resource = libraryPlaylistResource(playlist, ctx.origin);
      if ((ctx.query.get("include") ?? "").split(",").includes("tracks")) {
        const trackQuery = new URLSearchParams();
        if (ctx.query.has("limit[tracks]")) trackQuery.set("limit", ctx.query.get("limit[tracks]"));
        resource.relationships = { tracks: libraryTracksPage(ctx, playlist, trackQuery) };
      }
      sendJson(res, 200, { data: [resource] });
    },
  },
  {
    method: "GET",
    path: "/v1/me/library/playlists/:id/tracks",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const playlist = findLibraryPlaylist(ctx);
      if (!playlist) return sendError(res, 404, "Resource Not Found");
      sendJson(res, 200, libraryTracksPage(ctx, playlist, ctx.query));
    },
  },
  {
    method: "GET",
    path: "/v1/me/recommendations",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const contentResource = (item) =>
        item.type === "stations" ? stationResource(findStation(item.id), ctx.origin) : playlistResource(findPlaylist(item.id), ctx.origin);
      sendJson(res, 200, {
        data: recommendations.map((group) => ({
          id: group.id,
          type: "personal-recommendation",
          attributes: { title: { stringForDisplay: group.title }, kind: "music-recommendations" },
          relationships: { contents: { data: group.contents.map(contentResource) } },
        })),
      });
    },
  },
  {
    method: "GET",
    path: "/v1/me/ratings/songs/:id",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      const value = ratings(ctx).get(ctx.params.id);
      if (value === undefined) return sendError(res, 404, "Resource Not Found");
      sendJson(res, 200, ratingAnswer(ctx.params.id, value));
    },
  },
  {
    method: "PUT",
    path: "/v1/me/ratings/songs/:id",
    async handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      if (!findSong(ctx.params.id)) return sendError(res, 404, "Resource Not Found");
      const value = await readRatingValue(ctx);
      if (value === null) return sendError(res, 400, "Body must be a rating of value 1 or -1");
      setRating(ctx, ctx.params.id, value);
      sendJson(res, 200, ratingAnswer(ctx.params.id, value));
    },
  },
  {
    method: "DELETE",
    path: "/v1/me/ratings/songs/:id",
    handle(req, res, ctx) {
      if (!requireUserToken(req, res, ctx)) return;
      setRating(ctx, ctx.params.id, undefined);
      res.writeHead(204);
      res.end();
    },
  },
];
