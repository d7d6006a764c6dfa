/**
 * The user's own playlists: a new library playlist (with its first songs)
 * and songs added to the end of one. Each change is written through to the
 * local store only once the web API has taken it.
 */
import type { Track } from "../shared/trackTypes";
import { dbGetPlaylist, dbSavePlaylists } from "../foundation/db";
import type { PlaylistSummary } from "./catalogTypes";
import { isLibraryId } from "./resourceMapping";
import { playlistSummaryOf } from "./userPlaylists";
import { apiRequest, apiUrl, segment, type ApiAuth, type ApiResource } from "./webApi";
import { nowSeconds, playlistRecordOf, saveTracksInBackground } from "./writeThrough";

const changeListeners = new Set<(playlistId: string) => void>();

/** Calls `listener` with a playlist's id each time songs were added to it; answers the unsubscribe. */
export function subscribePlaylistChanges(listener: (playlistId: string) => void): () => void {
  changeListeners.add(listener);
  return () => {
    changeListeners.delete(listener);
  };
}

/** A song as the web API names it in a playlist request: a catalogue song, or a library one. */
function trackReference(track: Track) {
  return isLibraryId(track.id) ? { id: track.id, type: "library-songs" } : { id: track.catalogId || track.id, type: "songs" };
}

function catalogTracks(tracks: readonly Track[]): Track[] {
  return tracks.filter((track) => !isLibraryId(track.id));
}

export async function apiCreateLibraryPlaylist(auth: ApiAuth, name: string, tracks: readonly Track[]): Promise<PlaylistSummary> {
  const title = name.trim();
  if (!title) throw new Error("播放列表名称不能为空");
  const body: Record<string, unknown> = { attributes: { name: title } };
  if (tracks.length > 0) body.relationships = { tracks: { data: tracks.map(trackReference) } };
  const response = await apiRequest(apiUrl("/me/library/playlists"), auth, { method: "POST", body });
  if (response.status !== 201 && response.status !== 200) throw new Error(`创建播放列表失败: HTTP ${response.status}`);
  const created = ((await response.json()) as { data?: ApiResource[] }).data?.[0];
  if (!created?.id) throw new Error("创建播放列表失败: 服务未返回播放列表");
  const summary = playlistSummaryOf(created);
  const songs = catalogTracks(tracks);
  saveTracksInBackground(songs, true, "[SQLite save_tracks new playlist]");
  try {
    await dbSavePlaylists([
      playlistRecordOf({
        id: summary.id,
        name: summary.name,
        description: null,
        artworkUrl: summary.artworkUrl,
        lastModifiedDate: summary.lastModifiedDate,
        trackIds: songs.map((track) => track.id),
      }),
    ]);
  } catch (error) {
    console.error("[SQLite save new playlist]", error);
  }
  return summary;
}

export async function apiAddTracksToLibraryPlaylist(auth: ApiAuth, playlistId: string, tracks: readonly Track[]): Promise<void> {
  if (tracks.length === 0) return;
  const url = apiUrl(`/me/library/playlists/${segment(playlistId)}/tracks`);
  const response = await apiRequest(url, auth, { method: "POST", body: { data: tracks.map(trackReference) } });
  if (!response.ok) throw new Error(`添加到播放列表失败: HTTP ${response.status}`);
  await addToCachedCopy(playlistId, tracks);
  for (const listener of changeListeners) listener(playlistId);
}

// A cached copy takes the songs at its end; the service's new date makes the next look fetch it anew.
// A failure is logged: the next look then fetches the playlist anew.
async function addToCachedCopy(playlistId: string, tracks: readonly Track[]): Promise<void> {
  try {
    const record = await dbGetPlaylist(playlistId);
    if (!record?.track_ids) return;
    const ids: unknown = JSON.parse(record.track_ids);
    if (!Array.isArray(ids)) return;
    const songs = catalogTracks(tracks);
    saveTracksInBackground(songs, true, "[SQLite save_tracks added to playlist]");
    const trackIds = [...ids, ...songs.map((track) => track.id)];
    await dbSavePlaylists([
      { ...record, track_ids: JSON.stringify(trackIds), track_count: trackIds.length, updated_at: nowSeconds() },
    ]);
  } catch (error) {
    console.error("[SQLite add to cached playlist]", error);
  }
}
