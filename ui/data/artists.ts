/** An artist's songs, a page at a time, and the artist's albums. */
import type { AlbumSummary, ArtistSongsPage } from "./catalogTypes";
import { albumSummaryOf, catalogSongWithId } from "./resourceMapping";
import { apiGetJson, apiUrl, collectPages, segment, type ApiPage } from "./webApi";
import { saveTracksInBackground } from "./writeThrough";

const MAX_LIMIT = 50;

export async function apiFetchArtistSongs(
  developerToken: string,
  storefront: string,
  artistId: string,
  limit = 25,
  offset = 0,
): Promise<ArtistSongsPage> {
  const id = artistId.trim();
  if (!id) throw new Error("歌手 ID 不能为空");
  const pageLimit = Math.min(Math.max(Math.floor(limit) || 1, 1), MAX_LIMIT);
  const pageOffset = Math.max(Math.floor(offset) || 0, 0);
  const url = apiUrl(`/catalog/${segment(storefront)}/artists/${segment(id)}/view/top-songs`, {
    limit: pageLimit,
    offset: pageOffset > 0 ? pageOffset : undefined,
  });
  const answer = await apiGetJson<ApiPage>(url, { developerToken }, "获取歌手歌曲失败: ");
  const tracks = (answer.data ?? []).map(catalogSongWithId);
  saveTracksInBackground(tracks, false, "[SQLite save_tracks artist songs]");

  const offsetInNext = answer.next ? /[?&]offset=(\d+)/.exec(answer.next) : null;
  return {
    tracks,
    hasMore: Boolean(answer.next),
    nextOffset: offsetInNext ? Number(offsetInNext[1]) : pageOffset + tracks.length,
  };
}

/** Every album of the artist (the web API's `albums` relationship), in the API's order. */
export async function apiFetchArtistAlbums(developerToken: string, storefront: string, artistId: string): Promise<AlbumSummary[]> {
  const id = artistId.trim();
  if (!id) throw new Error("歌手 ID 不能为空");
  const url = apiUrl(`/catalog/${segment(storefront)}/artists/${segment(id)}/albums`, { limit: 25 });
  return collectPages(url, { developerToken }, "获取歌手专辑失败: ", (items) => items.map(albumSummaryOf));
}
