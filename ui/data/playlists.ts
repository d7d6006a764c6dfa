/**
 * Catalogue and library playlists: their details with the first songs, all
 * their songs page by page, the full fetch that caches the playlist in the
 * local store, its revalidation, and the featured pair.
 */
import type { Track } from "../shared/trackTypes";
import { TODAYS_BEST, TODAYS_HITS } from "../foundation/config";
import { dbSavePlaylists } from "../foundation/db";
import type { DualFlagships, PlaylistDetails } from "./catalogTypes";
import { artworkOf, playlistSongsToTracks, textOrDash } from "./resourceMapping";
import { apiGetJson, apiUrl, collectPages, segment, type ApiAuth, type ApiResource } from "./webApi";
import { playlistRecordOf, saveTracksInBackground } from "./writeThrough";

const PAGE_SIZE = 100;
const FLAGSHIP_TRACKS = 50;

/** The playlist as the web API gave it, before the text fallbacks of the views. */
interface FetchedPlaylist {
  details: PlaylistDetails;
  /** The API's description, null when it gave none (what the local store keeps). */
  description: string | null;
}

function playlistAddress(storefront: string, playlistId: string, isLibrary: boolean): string {
  return isLibrary
    ? `/me/library/playlists/${segment(playlistId)}`
    : `/catalog/${segment(storefront)}/playlists/${segment(playlistId)}`;
}

async function fetchPlaylist(
  developerToken: string,
  storefront: string,
  playlistId: string,
  isLibrary: boolean,
  userToken: string | null | undefined,
  trackLimit: number,
  curatorFallback = "Apple Music",
): Promise<FetchedPlaylist> {
  const query = isLibrary ? { include: "tracks", "limit[tracks]": trackLimit } : { "limit[tracks]": trackLimit };
  const url = apiUrl(playlistAddress(storefront, playlistId, isLibrary), query);
  const auth: ApiAuth = { developerToken, userToken: isLibrary ? userToken : undefined };
  const answer = await apiGetJson<{ data?: ApiResource[] }>(url, auth, "获取播放列表详情失败: ");
  const playlist = answer.data?.[0];
  if (!playlist) throw new Error(`播放列表不存在: ${playlistId}`);

  const attributes = playlist.attributes;
  const songs = playlist.relationships?.tracks ?? playlist.views?.tracks;
  const tracks = playlistSongsToTracks(songs?.data ?? []);
  saveTracksInBackground(tracks, true, "[SQLite save_tracks playlist]");
  const description = attributes?.description?.standard || attributes?.description?.short || null;
  return {
    description,
    details: {
      id: playlistId,
      name: textOrDash(attributes?.name),
      description: description ?? "-",
      artworkUrl: artworkOf(attributes),
      curatorName: attributes?.curatorName || attributes?.artistName || curatorFallback,
      totalTrackCount: playlist.relationships?.tracks?.meta?.total ?? attributes?.trackCount ?? tracks.length,
      lastModifiedDate: attributes?.lastModifiedDate,
      tracks,
    },
  };
}

/** The playlist's details with its first `trackLimit` songs. */
export async function apiFetchPlaylistDetails(
  developerToken: string,
  storefront: string,
  playlistId: string,
  isLibrary = false,
  userToken?: string | null,
  trackLimit = 50,
): Promise<PlaylistDetails> {
  return (await fetchPlaylist(developerToken, storefront, playlistId, isLibrary, userToken, trackLimit)).details;
}

/** Every song of the playlist, in order, following the next links. */
export async function apiFetchAllPlaylistTracks(
  developerToken: string,
  storefront: string,
  playlistId: string,
  isLibrary: boolean,
  userToken?: string | null,
): Promise<Track[]> {
  const firstUrl = isLibrary
    ? apiUrl(playlistAddress(storefront, playlistId, true), { include: "tracks", "limit[tracks]": PAGE_SIZE })
    : apiUrl(`${playlistAddress(storefront, playlistId, false)}/tracks`, { limit: PAGE_SIZE });
  // A library playlist's first answer is the playlist, its songs inside it.
  const firstPage = isLibrary
    ? (answer: unknown) => (answer as { data?: ApiResource[] }).data?.[0]?.relationships?.tracks ?? {}
    : undefined;
  const tracks = await collectPages(
    firstUrl,
    { developerToken, userToken: isLibrary ? userToken : undefined },
    "获取全量歌单曲目失败: ",
    playlistSongsToTracks,
    firstPage,
  );
  saveTracksInBackground(tracks, true, "[SQLite save_tracks playlist all]");
  return tracks;
}

/** Fetches the whole playlist and keeps it in the local store (awaited). */
export async function apiFetchAndCacheFullPlaylist(
  developerToken: string,
  storefront: string,
  playlistId: string,
  isLibrary: boolean,
  userToken?: string | null,
): Promise<PlaylistDetails> {
  const [fetched, tracks] = await Promise.all([
    fetchPlaylist(developerToken, storefront, playlistId, isLibrary, userToken, 1),
    apiFetchAllPlaylistTracks(developerToken, storefront, playlistId, isLibrary, userToken),
  ]);
  const { details } = fetched;
  try {
    await dbSavePlaylists([
      playlistRecordOf({
        id: playlistId,
        name: details.name,
        description: fetched.description,
        artworkUrl: details.artworkUrl,
        lastModifiedDate: details.lastModifiedDate,
        trackIds: tracks.map((track) => track.id),
      }),
    ]);
  } catch (error) {
    console.error("[SQLite apiFetchAndCacheFullPlaylist 写入缓存失败]", error);
  }
  return { ...details, tracks, totalTrackCount: tracks.length };
}

/**
 * Compares the playlist with the service's copy: null when its last-modified
 * date equals the known one, else the playlist fetched and cached in full.
 */
export async function apiRevalidatePlaylist(
  developerToken: string,
  storefront: string,
  playlistId: string,
  isLibrary: boolean,
  knownLastModified: string | null | undefined,
  userToken?: string | null,
): Promise<PlaylistDetails | null> {
  const current = await apiFetchPlaylistDetails(developerToken, storefront, playlistId, isLibrary, userToken, 1);
  if (current.lastModifiedDate && current.lastModifiedDate === knownLastModified) return null;
  return apiFetchAndCacheFullPlaylist(developerToken, storefront, playlistId, isLibrary, userToken);
}

/** The two featured catalogue playlists, fetched together. */
export async function apiFetchDualFlagships(developerToken: string, storefront: string): Promise<DualFlagships> {
  const fetchChart = (id: string) =>
    fetchPlaylist(developerToken, storefront, id, false, undefined, FLAGSHIP_TRACKS, "Apple Music 热门").then((p) => p.details);
  const [todayHits, todayBest] = await Promise.allSettled([fetchChart(TODAYS_HITS), fetchChart(TODAYS_BEST)]);
  if (todayHits.status !== "fulfilled" || todayBest.status !== "fulfilled") {
    const failed = todayHits.status === "rejected" ? todayHits : todayBest;
    throw new Error("获取 Apple Music 官方双子星歌单失败", { cause: (failed as PromiseRejectedResult).reason });
  }
  return { todayHits: todayHits.value, todayBest: todayBest.value };
}
