// Turning the engine's media items into the UI's tracks, and finding a
// session track in the engine's queue.

import type { MusicKitInstance, MusicKitMediaItem } from "./musicKitTypes";
import type { Track } from "../shared/trackTypes";

/** The item's catalogue id: from its play parameters, else its id unless that is a library id. */
export function itemCatalogId(item: MusicKitMediaItem): string | undefined {
  const fromParams = item.attributes?.playParams?.catalogId || item.playParams?.catalogId;
  if (fromParams) return String(fromParams);
  if (item.id && !String(item.id).startsWith("i.")) return String(item.id);
  return undefined;
}

export function itemToTrack(item: MusicKitMediaItem): Track {
  const catalogId = itemCatalogId(item);
  const id = catalogId ?? String(item.id);
  const millis = item.playbackDuration || item.attributes?.durationInMillis || 0;
  return {
    id,
    catalogId: id,
    title: item.title || item.attributes?.name || "未知曲目",
    artist: item.artistName || item.attributes?.artistName || "未知歌手",
    artworkUrl: item.artworkURL || item.attributes?.artwork?.url,
    duration: Math.floor(millis / 1000),
  };
}

/** The id the UI knows an engine item by: its catalogue id, else its item id. */
export function itemTrackId(item: MusicKitMediaItem): string {
  return itemCatalogId(item) ?? String(item.id);
}

function matches(item: MusicKitMediaItem | undefined, track: Track): boolean {
  if (!item) return false;
  const cid = track.catalogId || track.id;
  return (
    item.id === track.id ||
    item.id === cid ||
    item.attributes?.playParams?.catalogId === cid ||
    item.playParams?.catalogId === cid
  );
}

/** The position of the engine's now-playing item in its queue, or -1. */
export function engineQueuePosition(instance: MusicKitInstance): number {
  const items = instance.queue?.items ?? [];
  const reported = instance.nowPlayingItemIndex;
  if (typeof reported === "number" && reported >= 0 && reported < items.length) return reported;
  const now = instance.nowPlayingItem;
  return now ? items.findIndex((item) => item === now || item.id === now.id) : -1;
}

/**
 * The engine queue position of a session track (by id or catalogue id), or
 * -1. The search starts after the now-playing item and wraps, so a song that
 * is listed twice is found where playback will reach it next.
 */
export function findInEngineQueue(instance: MusicKitInstance, track: Track): number {
  const items = instance.queue?.items ?? [];
  const from = engineQueuePosition(instance) + 1;
  for (let step = 0; step < items.length; step += 1) {
    const index = (from + step) % items.length;
    if (matches(items[index], track)) return index;
  }
  return -1;
}
