// Engine-level play functions: giving the engine its queue (long lists in a
// first batch of 100 and the rest in chunks), dropping songs the catalogue can
// no longer resolve, and keeping the engine's repeat setting in step with the
// session's mode.
//
// The engine never repeats a list by itself: it may hold only part of the
// session's queue (a long list started past its first hundred songs, a queue
// whose upcoming part was rebuilt after a re-order), so its own wrap-around
// would go to the wrong song. The controller wraps from the session instead.

import { applyStorefront } from "./musicKitSetup";
import type { MusicKitInstance, MusicKitQueueDescriptor } from "./musicKitTypes";
import type { PlaybackSessionManager } from "./playbackSession";
import type { PlaybackMode, Station } from "../shared/trackTypes";
import { errorText, isBenignPlaybackInterruption } from "./playbackErrors";

export const FIRST_BATCH_SIZE = 100;
export const APPEND_CHUNK_SIZE = 80;
export const APPEND_FIRST_DELAY_MS = 600;
export const APPEND_CHUNK_DELAY_MS = 200;
export const SET_QUEUE_ATTEMPTS = 5;

const UNRESOLVED_MARKER = "could not be resolved:";

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function parseUnresolvedIds(text: string): string[] {
  const at = text.indexOf(UNRESOLVED_MARKER);
  if (at < 0) return [];
  return text
    .slice(at + UNRESOLVED_MARKER.length)
    .split(",")
    .map((id) => id.trim())
    .filter((id) => id !== "");
}

/** Repeat-one repeats in the engine; everything else is the session's (see above). Engine shuffle stays off. */
export function applyModeToEngine(instance: MusicKitInstance | null, mode: PlaybackMode): void {
  if (!instance) return;
  instance.repeatMode = mode === "repeat-one" ? 1 : 0;
  instance.shuffle = 0;
}

export async function setQueueAndPlay(instance: MusicKitInstance, descriptor: MusicKitQueueDescriptor): Promise<void> {
  await instance.setQueue({ ...descriptor, startPlaying: true });
  if (instance.isPlaying) return;
  try {
    await instance.play();
  } catch (error) {
    if (!isBenignPlaybackInterruption(error)) throw error;
  }
}

/**
 * Gives the engine a list of songs, dropping the ids it cannot resolve (also
 * from the session) and trying again, at most five times.
 */
export async function setQueueSafely(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  ids: readonly string[],
  start: number,
  startPlaying = true,
): Promise<{ ids: string[]; position: number }> {
  let working = [...ids];
  let position = Math.min(Math.max(0, start), Math.max(0, working.length - 1));
  for (let attempt = 0; attempt < SET_QUEUE_ATTEMPTS; attempt += 1) {
    try {
      await instance.setQueue({ songs: working, startPosition: position, startPlaying });
      return { ids: working, position };
    } catch (error) {
      const text = errorText(error);
      const unresolved = text.includes(UNRESOLVED_MARKER) ? parseUnresolvedIds(text) : [];
      if (unresolved.length === 0) throw error;
      console.warn("[setQueueSafely] 自动剔除 Apple 目录已下架/失效的歌曲 ID:", unresolved);
      const dropped = new Set(unresolved);
      working = working.filter((id) => !dropped.has(id));
      session.queueTracks = session.queueTracks.filter((t) => !dropped.has(t.id));
      session.sourceTracks = session.sourceTracks.filter((t) => !dropped.has(t.id));
      if (working.length === 0) throw new Error("歌单首批曲目均已下架无法播放", { cause: error });
      position = Math.min(position, working.length - 1);
    }
  }
  throw new Error("歌单曲目解析失败");
}

/** Appends the rest of a long list behind the first batch while it plays. */
export async function appendInChunks(
  instance: MusicKitInstance,
  ids: readonly string[],
  isLatest: () => boolean,
  firstDelayMs = APPEND_FIRST_DELAY_MS,
): Promise<void> {
  if (ids.length === 0) return;
  if (typeof instance.playLater !== "function") throw new Error("底层播放引擎不支持 playLater 队列追加能力");
  const playLater = instance.playLater.bind(instance);
  if (firstDelayMs > 0) await sleep(firstDelayMs);
  for (let from = 0; from < ids.length; from += APPEND_CHUNK_SIZE) {
    if (!isLatest()) return;
    const chunk = ids.slice(from, from + APPEND_CHUNK_SIZE);
    try {
      await playLater({ songs: chunk });
    } catch (error) {
      const text = errorText(error);
      if (!text.includes(UNRESOLVED_MARKER)) throw error;
      const dropped = new Set(parseUnresolvedIds(text));
      const rest = chunk.filter((id) => !dropped.has(id));
      if (rest.length === 0) continue;
      await playLater({ songs: rest });
    }
    await sleep(APPEND_CHUNK_DELAY_MS);
  }
}

export async function startSong(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  storefront: string,
  songId: string,
): Promise<void> {
  applyStorefront(instance, storefront);
  session.initialize([], undefined, session.mode);
  session.followsEngine = true;
  applyModeToEngine(instance, session.mode);
  await setQueueAndPlay(instance, { song: songId });
}

async function startCollection(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  storefront: string,
  descriptor: { album: string } | { playlist: string },
  start: number,
): Promise<void> {
  applyStorefront(instance, storefront);
  const context = "album" in descriptor ? { type: "album" as const, id: descriptor.album } : { type: "playlist" as const, id: descriptor.playlist };
  session.initialize([], undefined, session.mode, context);
  session.followsEngine = true;
  applyModeToEngine(instance, session.mode);
  await setQueueAndPlay(instance, { ...descriptor, startPosition: start });
}

export function startPlaylist(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  storefront: string,
  playlistId: string,
  start: number,
): Promise<void> {
  return startCollection(instance, session, storefront, { playlist: playlistId }, start);
}

export function startAlbum(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  storefront: string,
  albumId: string,
  start: number,
): Promise<void> {
  return startCollection(instance, session, storefront, { album: albumId }, start);
}

export async function startStation(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  storefront: string,
  station: Station,
): Promise<void> {
  applyStorefront(instance, storefront);
  instance.repeatMode = 0;
  instance.shuffle = 0;
  session.initialize([], 0, "order", { type: "station", id: station.id, stationType: station.type });
  await setQueueAndPlay(instance, { station: station.id });
}

export interface QueueRequest {
  isLatest: () => boolean;
  /** Whether the background append may go on (the request is the latest and the queue was not rebuilt). */
  stillAppending: () => boolean;
  onAppendFailure: (error: unknown) => void;
}

/**
 * Starts an explicit list: the first batch at once, the rest appended in the
 * background; resolves once playback started, with the running append (if any).
 * (The append is wrapped in an object so that awaiting the start does not wait for it.)
 */
export async function startQueue(
  instance: MusicKitInstance,
  session: PlaybackSessionManager,
  storefront: string,
  ids: readonly string[],
  start: number,
  request: QueueRequest,
): Promise<{ append: Promise<void> | null }> {
  applyStorefront(instance, storefront);
  session.isStation = false;
  const count = ids.length;
  const c = Math.min(Math.max(0, start), count - 1);
  applyModeToEngine(instance, session.mode);
  let batch: string[];
  let batchStart: number;
  let rest: string[];
  if (count <= FIRST_BATCH_SIZE) {
    [batch, batchStart, rest] = [[...ids], c, []];
  } else if (c < FIRST_BATCH_SIZE) {
    [batch, batchStart, rest] = [ids.slice(0, FIRST_BATCH_SIZE), c, ids.slice(FIRST_BATCH_SIZE)];
  } else {
    [batch, batchStart, rest] = [ids.slice(c, c + FIRST_BATCH_SIZE), 0, ids.slice(c + FIRST_BATCH_SIZE)];
  }
  const started = await setQueueSafely(instance, session, batch, batchStart);
  if (!request.isLatest()) return { append: null };
  // The session position of the song the engine started with, found by id:
  // the engine's position counts from its first batch, not from the list.
  const index = session.indexOfSong(started.ids[started.position], c);
  if (index >= 0) session.currentIndex = index;
  if (!instance.isPlaying) {
    try {
      await instance.play();
    } catch (error) {
      if (isBenignPlaybackInterruption(error) || !request.isLatest()) return { append: null };
      throw error;
    }
  }
  if (rest.length === 0) return { append: null };
  return { append: appendInChunks(instance, rest, request.stillAppending).catch(request.onAppendFailure) };
}
