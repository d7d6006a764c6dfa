/** The signed-in user's library playlists (not written to the local store). */
import type { PlaylistSummary } from "./catalogTypes";
import { artworkOf, textOrDash } from "./resourceMapping";
import { apiUrl, collectPages, type ApiResource } from "./webApi";

const PAGE_SIZE = 100;

/** The account's favourite-songs playlist: not editable, in the catalogue, global id "pl.u-…". */
export function isFavoritePlaylistResource(canEdit: boolean, hasCatalog: boolean, globalId: unknown): boolean {
  return !canEdit && hasCatalog && typeof globalId === "string" && globalId.startsWith("pl.u-");
}

export function playlistSummaryOf(resource: ApiResource): PlaylistSummary {
  const attributes = resource.attributes;
  const canEdit = attributes?.canEdit === true;
  const hasCatalog = attributes?.hasCatalog === true;
  const globalId = attributes?.playParams?.globalId;
  return {
    id: resource.id,
    name: textOrDash(attributes?.name),
    description: attributes?.description?.standard || "-",
    artworkUrl: artworkOf(attributes),
    canEdit,
    hasCatalog,
    globalId,
    lastModifiedDate: attributes?.lastModifiedDate,
    isFavoritePlaylist: isFavoritePlaylistResource(canEdit, hasCatalog, globalId),
  };
}

export function apiFetchUserPlaylists(developerToken: string, userToken: string): Promise<PlaylistSummary[]> {
  return collectPages(
    apiUrl("/me/library/playlists", { limit: PAGE_SIZE }),
    { developerToken, userToken },
    "获取用户播放列表失败: ",
    (items) => items.map(playlistSummaryOf),
  );
}
