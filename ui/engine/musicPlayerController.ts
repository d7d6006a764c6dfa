// Turns play requests into engine calls and keeps the playback state the UI
// shows: playing flag, current track, position, duration, status and error.
// Every play request takes a number; only the latest may change the state.
//
// The session (the queue panel's list) is the one truth of what plays next.
// The engine follows it: every move (next, previous, a queue row, a blocked
// song) picks its target in the session and finds that song in the engine's
// queue by id, never by position; when the engine does not hold it, the
// engine is given the session's queue from there. Every edit of the order
// (mode, block, remove, insert, move) rebuilds the engine's upcoming items to the session's
// upcoming list, so a song that ends leads to the session's next song too.

import type { StatusDescriptor } from "../foundation/i18n/formatStatus";
import { applyAudioQuality } from "./audioQuality";
import { engineQueuePosition, findInEngineQueue, itemTrackId } from "./engineItems";
import {
  appendInChunks,
  applyModeToEngine,
  startAlbum,
  startPlaylist,
  startQueue,
  startSong,
  startStation,
} from "./engineQueue";
import type { MusicKitInstance } from "./musicKitTypes";
import { blockIdentity, type PlaybackSessionManager, type QueueAddResult } from "./playbackSession";
import { firstAudioElement, isAudioElementDead, PlayerEvents } from "./playerEvents";
import {
  browserRecoveryEnvironment,
  saveRecoverySnapshotAndReload,
  type RecoveryEnvironment,
  type RecoverySnapshot,
} from "./recovery";
import { errorText, isBenignPlaybackInterruption } from "./playbackErrors";
import { SeekController } from "./seekController";
import type { PlaybackMode, Station, Track } from "../shared/trackTypes";
import { VolumeController } from "./volumeController";

export const ENGINE_NOT_READY = "MusicKit 引擎未就绪";
const ENGINE_LOST = "底层媒体引擎已失效，请手动刷新或重启应用";
export const LOAD_TIMED_OUT = "歌曲加载超时，请检查网络连接";
/** Position below which a resumed or restored track simply starts over. */
const RESUME_THRESHOLD_S = 2;

function catalogIdsOf(tracks: readonly Track[]): string[] {
  return tracks.map(blockIdentity).filter((id) => id !== "");
}

export interface ControllerOptions {
  recovery?: RecoveryEnvironment;
}

export class MusicPlayerController {
  instance: MusicKitInstance | null = null;
  readonly notifyStateChange: () => void;
  readonly session: PlaybackSessionManager;
  readonly seekController = new SeekController();
  readonly volumeController = new VolumeController();
  readonly eventsBinder: PlayerEvents;

  isPlaying = false;
  playbackTime = 0;
  playbackDuration = 0;
  playbackStateName = "none";
  statusDescriptor: StatusDescriptor = { key: "ready" };
  error: string | null = null;
  storefrontId = "us";
  playbackSessionId = 0;

  private track: Track | null = null;
  private readonly recovery: RecoveryEnvironment;
  /** Counts changes of what the engine should hold; an older queue rebuild or append stops. */
  private engineGeneration = 0;
  /** The play request under way and the background append of a long list: a rebuild waits for both. */
  private engineBusy: Promise<unknown> = Promise.resolve();
  private alignment: Promise<void> = Promise.resolve();

  constructor(notify: () => void, session: PlaybackSessionManager, options: ControllerOptions = {}) {
    this.notifyStateChange = notify;
    this.session = session;
    this.recovery = options.recovery ?? browserRecoveryEnvironment;
    this.eventsBinder = new PlayerEvents(this);
  }

  get currentTrack(): Track | null {
    return this.track;
  }

  set currentTrack(track: Track | null) {
    this.track = track;
    this.session.syncNowPlaying(track);
  }

  get queueItems(): Track[] {
    return this.session.queueTracks;
  }

  get activeQueue(): Track[] {
    return this.session.queueTracks;
  }

  get queuePosition(): number {
    return this.session.currentIndex;
  }

  get playbackMode(): PlaybackMode {
    return this.session.mode;
  }

  set playbackMode(mode: PlaybackMode) {
    this.session.setMode(mode);
    applyModeToEngine(this.instance, mode);
    void this.alignEngineQueue();
  }

  get isStation(): boolean {
    return this.session.isStation;
  }

  get isSeeking(): boolean {
    return this.seekController.isSeeking;
  }

  get volume(): number {
    return this.volumeController.volume;
  }

  get isHeadroomProtected(): boolean {
    return this.volumeController.isHeadroomProtected;
  }

  setInstance(instance: MusicKitInstance): void {
    this.instance = instance;
    this.eventsBinder.bind(instance);
    this.volumeController.applyToInstance(instance);
    applyAudioQuality(instance);
  }

  setStatus(descriptor: StatusDescriptor): void {
    this.statusDescriptor = descriptor;
    this.notifyStateChange();
  }

  private markPlaying(): void {
    this.isPlaying = true;
    this.error = null;
    this.setStatus({ key: "playing" });
  }

  /**
   * Takes the number of a play request that waits for something (the songs
   * of an album, a cached playlist) before it reaches the engine; after the
   * wait it goes on only while `isLatest` holds. Every later request,
   * completion and sign-out takes a newer number.
   */
  claimPlayRequest(): number {
    return ++this.playbackSessionId;
  }

  isLatest(request: number): boolean {
    return request === this.playbackSessionId;
  }

  /** Runs one play request; answers whether it is still the latest once it has finished. */
  private async runPlaybackAction(
    status: StatusDescriptor,
    action: (instance: MusicKitInstance, request: number) => Promise<void>,
  ): Promise<boolean> {
    const instance = this.instance;
    if (!instance) throw new Error(ENGINE_NOT_READY);
    const request = this.claimPlayRequest();
    this.engineGeneration += 1;
    this.error = null;
    this.setStatus(status);
    const started = action(instance, request);
    this.engineBusy = started.catch(() => undefined);
    try {
      await started;
      if (this.isLatest(request)) this.markPlaying();
    } catch (error) {
      if (this.isLatest(request)) this.reportPlaybackError(error);
    }
    return this.isLatest(request);
  }

  async playSong(songId: string, storefront: string): Promise<boolean> {
    this.storefrontId = storefront;
    const id = songId.trim();
    if (!id) return false;
    return this.runPlaybackAction({ key: "loadingTrack", params: { id } }, (instance) =>
      startSong(instance, this.session, storefront, id),
    );
  }

  async playPlaylist(playlistId: string, storefront: string, start = 0): Promise<void> {
    this.storefrontId = storefront;
    await this.runPlaybackAction({ key: "loadingPlaylist" }, (instance) =>
      startPlaylist(instance, this.session, storefront, playlistId, start),
    );
  }

  async playAlbum(albumId: string, storefront: string, start = 0): Promise<void> {
    this.storefrontId = storefront;
    const id = albumId.trim();
    if (!id) return;
    await this.runPlaybackAction({ key: "loadingAlbum", params: { id } }, (instance) =>
      startAlbum(instance, this.session, storefront, id, start),
    );
  }

  async playStation(station: Station, storefront: string): Promise<void> {
    this.storefrontId = storefront;
    await this.runPlaybackAction({ key: "loadingStation" }, (instance) =>
      startStation(instance, this.session, storefront, station),
    );
  }

  /** Answers whether this request is still the latest once playback started. */
  async playQueue(ids: readonly string[], storefront: string, start = 0): Promise<boolean> {
    this.storefrontId = storefront;
    if (ids.length === 0) return false;
    return this.runPlaybackAction({ key: "loadingQueue", params: { count: ids.length } }, async (instance, request) => {
      const generation = this.engineGeneration;
      const { append } = await startQueue(instance, this.session, storefront, ids, start, {
        isLatest: () => this.isLatest(request),
        stillAppending: () => this.isLatest(request) && generation === this.engineGeneration,
        onAppendFailure: (error) => this.reportPlaybackError(error),
      });
      if (append) this.engineBusy = append;
    });
  }

  async pause(): Promise<void> {
    if (this.instance) {
      try {
        await this.instance.pause();
      } catch (error) {
        console.warn("[MusicKit pause warn]", error);
      }
    }
    this.isPlaying = false;
    this.session.persistDebounced();
    this.setStatus({ key: "paused" });
  }

  async resume(): Promise<void> {
    const instance = this.instance;
    if (!instance) return;
    if (!this.currentTrack && !instance.nowPlayingItem) {
      this.isPlaying = false;
      this.setStatus({ key: "ready" });
      return;
    }
    const t = this.playbackTime;
    if (!instance.nowPlayingItem && this.session.queueTracks.length > 0) {
      // A queue restored at start-up: the engine has not been given it yet.
      await this.restoreFromRecoverySnapshot(this.snapshot(t), this.storefrontId);
      return;
    }
    if (this.isAudioSourceInvalidated()) {
      this.triggerEngineRecovery(t);
      return;
    }
    try {
      this.error = null;
      this.setStatus({ key: "resumingPlayback" });
      const duration = instance.currentPlaybackDuration || this.playbackDuration;
      const position = instance.currentPlaybackTime ?? t;
      const startOver = this.playbackStateName === "ended" || (duration > 0 && position >= duration - 1);
      if (startOver) {
        this.playbackTime = 0;
        await instance.seekToTime(0);
      }
      await instance.play();
      const now = instance.currentPlaybackTime ?? 0;
      if (!startOver && t > RESUME_THRESHOLD_S && Math.abs(now - t) > RESUME_THRESHOLD_S) {
        await instance.seekToTime(t);
      }
      this.markPlaying();
    } catch (error) {
      this.reportPlaybackError(error);
    }
  }

  /**
   * Plays the session entry at `index`: the engine's copy of that song when
   * its queue holds one, else the session's queue given to the engine from
   * that entry on (a restored queue, a long list past its first batch, the
   * wrap from the last song to the first).
   */
  private async playSessionEntry(index: number): Promise<void> {
    const instance = this.instance;
    const target = this.session.queueTracks[index];
    if (!instance || !target) return;
    this.session.currentIndex = index;
    this.session.persistDebounced();
    const engineIndex = findInEngineQueue(instance, target);
    if (engineIndex >= 0) {
      await this.switchToMediaIndex(engineIndex);
      return;
    }
    await this.playQueue(catalogIdsOf(this.session.queueTracks), this.storefrontId, index);
  }

  async skipToNextItem(): Promise<void> {
    const instance = this.instance;
    if (!instance) return;
    if (this.session.isStation) {
      try {
        await instance.skipToNextItem();
        this.markPlaying();
      } catch (error) {
        this.reportPlaybackError(error);
      }
      return;
    }
    if (this.session.queueTracks.length <= 1 && this.session.mode !== "repeat-one") return;
    const { track } = this.session.advanceToNext();
    if (!track) return;
    await this.playSessionEntry(this.session.currentIndex);
  }

  async skipToPreviousItem(): Promise<void> {
    const instance = this.instance;
    if (!instance) return;
    const { action, track } = this.session.retreatToPrevious(this.playbackTime);
    if (action === "seek-zero" || !track) {
      await this.seekTo(0);
      await this.resume();
      return;
    }
    await this.playSessionEntry(this.session.currentIndex);
  }

  /**
   * The engine reached a blocked song (one it resolved itself, or blocked
   * elsewhere meanwhile): go on to the first song after it that is not
   * blocked, else to the session's next.
   */
  async skipBlockedItem(): Promise<void> {
    const instance = this.instance;
    if (!instance) return;
    const items = instance.queue?.items ?? [];
    for (let i = engineQueuePosition(instance) + 1; i < items.length; i += 1) {
      if (!this.session.isBlacklisted(itemTrackId(items[i]))) {
        await this.switchToMediaIndex(i);
        return;
      }
    }
    if (this.session.queueTracks.length === 0) await this.handlePlaybackCompleted();
    else await this.playSessionEntry(this.session.currentIndex);
  }

  async switchToMediaIndex(index: number): Promise<void> {
    const instance = this.instance;
    if (!instance) return;
    try {
      if (instance.changeToMediaAtIndex) await instance.changeToMediaAtIndex(index);
      this.markPlaying();
    } catch (error) {
      this.reportPlaybackError(error);
    }
  }

  /** A click on a queue row: `position` is the session's, the engine's copy is found by id. */
  async changeToQueueIndex(position: number): Promise<void> {
    if (position === this.session.currentIndex) {
      if (!this.isPlaying) await this.resume();
      return;
    }
    await this.playSessionEntry(position);
  }

  async removeQueueItem(position: number): Promise<void> {
    this.session.removeTrack(position);
    this.notifyStateChange();
    await this.alignEngineQueue("[MusicKit removeQueueItem]");
  }

  /**
   * Play Next (`next`) or Add to Queue (`end`): the session takes the songs
   * and the engine's upcoming items are rebuilt to match. Into an empty queue
   * the songs start playing.
   */
  async addToQueue(tracks: readonly Track[], where: "next" | "end"): Promise<QueueAddResult> {
    const wasEmpty = this.session.getCurrentTrack() === null;
    const result = where === "next" ? this.session.insertNext(tracks) : this.session.append(tracks);
    if (result.kind !== "added" || result.tracks.length === 0) return result;
    this.notifyStateChange();
    if (wasEmpty) await this.playQueue(catalogIdsOf(this.session.queueTracks), this.storefrontId, 0);
    else await this.alignEngineQueue("[MusicKit addToQueue]");
    return result;
  }

  /** A drag or Alt+arrow in the queue panel: session positions of two upcoming songs. */
  async moveQueueItem(from: number, to: number): Promise<void> {
    if (!this.session.moveTrack(from, to)) return;
    this.notifyStateChange();
    await this.alignEngineQueue("[MusicKit moveQueueItem]");
  }

  /**
   * Makes the engine's items after its now-playing item the session's
   * upcoming songs, in order: the engine's items that do not lead on to the
   * session's order are removed and the missing songs appended. Requests are
   * run one after another; each works from the state it finds, and a newer
   * request or play request makes an older one stop. A failure is only
   * warned of (the session is the truth; the next move gives the engine it).
   */
  alignEngineQueue(failureWarning = "[MusicKit queue sync]"): Promise<void> {
    const generation = ++this.engineGeneration;
    this.alignment = this.alignment
      .then(() => this.engineSettled())
      .then(() => this.alignNow(generation))
      .catch((error: unknown) => console.warn(failureWarning, error));
    return this.alignment;
  }

  /** Waits for the play request under way and its background append, including ones started meanwhile. */
  private async engineSettled(): Promise<void> {
    let busy: Promise<unknown>;
    do {
      busy = this.engineBusy;
      await busy;
    } while (busy !== this.engineBusy);
  }

  private async alignNow(generation: number): Promise<void> {
    const instance = this.instance;
    const queue = instance?.queue;
    const session = this.session;
    const current = () => generation === this.engineGeneration;
    if (!instance || !queue || session.isStation || !current()) return;
    const position = engineQueuePosition(instance);
    if (position < 0) return; // nothing given to the engine yet: the next move gives it the session's queue
    const want = catalogIdsOf(session.queueTracks.slice(session.currentIndex + 1));
    const have = queue.items.slice(position + 1).map(itemTrackId);
    // Keep the engine's items that follow the wanted order; remove the others.
    const removals: number[] = [];
    let kept = 0;
    have.forEach((id, i) => {
      if (kept < want.length && id === want[kept]) kept += 1;
      else removals.push(position + 1 + i);
    });
    if (removals.length > 0 && typeof queue.remove !== "function") return;
    for (const index of removals.reverse()) {
      if (!current()) return;
      await instance.queue?.remove?.(index);
    }
    if (kept < want.length) await appendInChunks(instance, want.slice(kept), current, 0);
  }

  async clearQueue(): Promise<void> {
    this.engineGeneration += 1;
    const instance = this.instance;
    if (instance?.clearQueue) {
      try {
        await instance.clearQueue();
      } catch (error) {
        console.warn("[MusicKit clearQueue]", error);
      }
    }
    this.session.clearQueue(false);
    // A queue restored at start-up was never given to the engine, so no event clears its song.
    if (!instance?.nowPlayingItem) {
      this.currentTrack = null;
      this.isPlaying = false;
    }
    this.notifyStateChange();
  }

  async seekTo(seconds: number): Promise<number | undefined> {
    const instance = this.instance;
    if (!instance) return undefined;
    const limit = this.playbackDuration > 0 ? this.playbackDuration : (this.currentTrack?.duration ?? 0);
    const target = Math.max(0, limit > 0 ? Math.min(seconds, limit) : seconds);
    this.playbackTime = target;
    return this.seekController.seekTo(
      target,
      limit,
      (t) => instance.seekToTime(t),
      this.notifyStateChange,
      (t) => {
        this.playbackTime = t;
      },
      () => instance.currentPlaybackTime,
    );
  }

  setVolume(value: number): void {
    this.volumeController.setVolume(value, this.instance);
    this.notifyStateChange();
  }

  saveVolume(value?: number): void {
    this.volumeController.saveVolume(value);
  }

  setHeadroomProtection(enabled: boolean): void {
    this.volumeController.setHeadroomProtection(enabled, this.instance);
    this.notifyStateChange();
  }

  cyclePlaybackMode(): void {
    const mode = this.session.cycleMode();
    applyModeToEngine(this.instance, mode);
    this.notifyStateChange();
    void this.alignEngineQueue();
  }

  setPlaybackMode(mode: PlaybackMode): void {
    this.playbackMode = mode;
    this.notifyStateChange();
  }

  /**
   * The end of everything (the last song ended or was blocked, the user
   * signed out): nothing is loaded, the queue is empty and the engine is
   * stopped with its queue cleared, so that no song plays on unseen and no
   * later resume starts one. A play request still under way is superseded.
   */
  async handlePlaybackCompleted(): Promise<void> {
    this.claimPlayRequest();
    this.engineGeneration += 1;
    this.playbackTime = 0;
    this.playbackDuration = 0;
    this.isPlaying = false;
    this.currentTrack = null;
    this.session.clearQueue();
    this.statusDescriptor = { key: "ready" };
    this.error = null;
    this.notifyStateChange();
    const instance = this.instance;
    if (!instance) return;
    try {
      await (instance.stop ? instance.stop() : instance.pause());
      await instance.clearQueue?.();
    } catch (error) {
      console.warn("[MusicKit stop]", error);
    }
  }

  async handleTrackBlacklisted(catalogId: string): Promise<void> {
    const current = this.currentTrack;
    const wasCurrent = current !== null && (current.id === catalogId || current.catalogId === catalogId);
    this.session.removeTrackFromActiveSession(catalogId);
    if (this.session.isStation) {
      if (wasCurrent) await this.skipToNextItem();
      return;
    }
    if (!wasCurrent) {
      this.notifyStateChange();
      await this.alignEngineQueue();
      return;
    }
    if (this.session.queueTracks.length === 0 || !this.session.getCurrentTrack()) {
      await this.handlePlaybackCompleted();
      return;
    }
    // The following song has moved into the blocked one's place.
    await this.playSessionEntry(this.session.currentIndex);
    await this.alignEngineQueue();
  }

  reportPlaybackError(error: unknown): void {
    if (isBenignPlaybackInterruption(error)) return;
    console.error("[MusicPlayerController] playbackError:", error);
    this.showPlaybackError(errorText(error));
  }

  /** Shows a playback failure: not playing, the error and its status. */
  showPlaybackError(message: string): void {
    this.isPlaying = false;
    this.error = message;
    this.setStatus({ key: "playbackError", params: { message } });
  }

  /** The engine kept loading without playing: the error says so (in the UI's language), the engine stops trying. */
  reportLoadTimeout(): void {
    console.warn("[PlayerEvents] the song did not load in time");
    this.isPlaying = false;
    this.error = LOAD_TIMED_OUT;
    this.setStatus({ key: "loadTimedOut" });
    const paused = this.instance?.pause();
    if (paused instanceof Promise) paused.catch((error: unknown) => console.warn("[MusicKit pause warn]", error));
  }

  isAudioSourceInvalidated(): boolean {
    return isAudioElementDead(firstAudioElement());
  }

  private snapshot(playbackTime: number): Omit<RecoverySnapshot, "timestamp"> {
    const session = this.session;
    return {
      sourceTracks: session.sourceTracks,
      queueTracks: session.queueTracks,
      currentIndex: session.currentIndex,
      mode: session.mode,
      isStation: session.isStation,
      stationId: session.context.id,
      stationType: session.context.stationType,
      currentTrack: this.currentTrack,
      playbackTime,
    };
  }

  triggerEngineRecovery(playbackTime: number): void {
    console.warn("[MusicPlayerController] 检测到底层媒体引擎流已失效，保存播放现场并执行页面重建恢复");
    if (!saveRecoverySnapshotAndReload(this.snapshot(playbackTime), this.recovery)) {
      this.reportPlaybackError(new Error(ENGINE_LOST));
    }
  }

  async restoreFromRecoverySnapshot(snapshot: Omit<RecoverySnapshot, "timestamp">, storefront: string): Promise<void> {
    this.storefrontId = storefront;
    this.playbackTime = snapshot.playbackTime;
    const session = this.session;
    if (snapshot.isStation && snapshot.stationId) {
      const type = snapshot.stationType === "discovery" ? "discovery" : "personal";
      await this.playStation({ id: snapshot.stationId, name: "", type }, storefront);
      return;
    }
    const queue = Array.isArray(snapshot.queueTracks) ? snapshot.queueTracks : [];
    let latest = false;
    if (queue.length > 0) {
      // The session keeps every song; the engine gets a long queue in batches from the stored one on.
      const n = Math.min(Math.max(0, Math.trunc(snapshot.currentIndex) || 0), queue.length - 1);
      session.isStation = false;
      session.mode = snapshot.mode;
      session.sourceTracks = Array.isArray(snapshot.sourceTracks) ? snapshot.sourceTracks : [];
      session.queueTracks = queue;
      session.currentIndex = n;
      latest = await this.playQueue(catalogIdsOf(queue), storefront, n);
    } else if (snapshot.currentTrack?.id) {
      latest = await this.playSong(snapshot.currentTrack.id, storefront);
    }
    if (latest && snapshot.playbackTime > RESUME_THRESHOLD_S && this.isPlaying) {
      await this.seekTo(snapshot.playbackTime);
    }
  }

  /**
   * Shows the queue stored at the last run (not playing), unless playback was
   * started meanwhile. `resume` then starts it at the stored position.
   */
  async restorePersistedSession(storefront: string): Promise<void> {
    this.storefrontId = storefront;
    const record = await this.session.restore(() => this.playbackSessionId === 0 && this.session.queueTracks.length === 0);
    if (!record) return;
    const current = this.session.getCurrentTrack();
    this.currentTrack = current;
    this.playbackDuration = current?.duration ?? 0;
    this.playbackTime = this.playbackDuration > 0 ? Math.min(record.playbackTime, this.playbackDuration) : record.playbackTime;
    this.notifyStateChange();
  }
}
