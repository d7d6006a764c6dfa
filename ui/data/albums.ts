/** An album's details and songs (not written to the local store), and the album of a song. */
import type { PlaylistDetails } from "./catalogTypes";
import { artworkOf, catalogSongWithId, textOrDash } from "./resourceMapping";
import { apiGetJson, apiUrl, segment, type ApiResource } from "./webApi";

/** The album's editorial notes, else a line made from its release year. */
function albumDescription(album: ApiResource): string {
  const attributes = album.attributes;
  const notes = attributes?.editorialNotes?.standard || attributes?.editorialNotes?.short;
  if (notes) return notes;
  const released = attributes?.releaseDate;
  return released ? `${released.slice(0, 4)} 年发行 · 官方完整专辑` : "官方完整专辑";
}

export async function apiFetchAlbumDetails(developerToken: string, storefront: string, albumId: string): Promise<PlaylistDetails> {
  const id = albumId.trim();
  if (!id) throw new Error("专辑 ID 不能为空");
  const url = apiUrl(`/catalog/${segment(storefront)}/albums/${segment(id)}`);
  const answer = await apiGetJson<{ data?: ApiResource[] }>(url, { developerToken }, "获取专辑详情失败: ");
  const album = answer.data?.[0];
  if (!album) throw new Error(`专辑不存在: ${id}`);

  const albumArtist = album.attributes?.artistName;
  const albumArtwork = artworkOf(album.attributes);
  const songs = album.relationships?.tracks?.data ?? album.views?.tracks?.data ?? [];
  const tracks = songs.map((song) => {
    const track = catalogSongWithId(song);
    return {
      ...track,
      artist: song.attributes?.artistName ? track.artist : textOrDash(albumArtist),
      artworkUrl: track.artworkUrl ?? albumArtwork,
    };
  });
  return {
    id,
    name: textOrDash(album.attributes?.name),
    description: albumDescription(album),
    artworkUrl: albumArtwork,
    curatorName: textOrDash(albumArtist),
    totalTrackCount: album.attributes?.trackCount ?? tracks.length,
    tracks,
  };
}

/** The album a catalogue song belongs to (its "albums" relationship); null when the service names none. */
export async function apiFetchSongAlbumId(developerToken: string, storefront: string, songId: string): Promise<string | null> {
  const id = songId.trim();
  if (!id) return null;
  const url = apiUrl(`/catalog/${segment(storefront)}/songs/${segment(id)}/albums`);
  const answer = await apiGetJson<{ data?: ApiResource[] }>(url, { developerToken }, "获取歌曲所在专辑失败: ");
  return answer.data?.[0]?.id ?? null;
}
