// Turns play requests into engine calls and keeps the playback state the UI
// shows: playing flag, current track, position, duration, status and error.
// Every play request takes a number; only the latest may change the state.

import type { StatusDescriptor } from "../foundation/i18n/formatStatus";
import { findInEngineQueue } from "./engineItems";
import {
  applyModeToEngine,
  errorText,
  startAlbum,
  startPlaylist,
  startQueue,
  startSong,
  startStation,
} from "./engineQueue";
import type { MusicKitInstance } from "./musicKitTypes";
import type { PlaybackSessionManager } from "./playbackSession";
import { firstAudioElement, isAudioElementDead, PlayerEvents } from "./playerEvents";
import {
  browserRecoveryEnvironment,
  saveRecoverySnapshotAndReload,
  type RecoveryEnvironment,
  type RecoverySnapshot,
} from "./recovery";
import { SeekController } from "./seekController";
import type { PlaybackMode, Station, Track } from "./types";
import { VolumeController } from "./volumeController";

export const ENGINE_NOT_READY = "MusicKit 引擎未就绪";
const ENGINE_LOST = "底层媒体引擎已失效，请手动刷新或重启应用";
/** Position below which a resumed or restored track simply starts over. */
const RESUME_THRESHOLD_S = 2;
const LONG_QUEUE = 100;

function catalogIdsOf(tracks: readonly Track[]): string[] {
  return tracks.map((t) => t.catalogId || t.id).filter((id) => id !== "");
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
    applyModeToEngine(this.instance, mode, this.session.queueTracks.length);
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

  private isLatest(request: number): boolean {
    return request === this.playbackSessionId;
  }

  private async runPlaybackAction(
    status: StatusDescriptor,
    action: (instance: MusicKitInstance, request: number) => Promise<void>,
  ): Promise<void> {
    const instance = this.instance;
    if (!instance) throw new Error(ENGINE_NOT_READY);
    const request = ++this.playbackSessionId;
    this.error = null;
    this.setStatus(status);
    try {
      await action(instance, request);
      if (this.isLatest(request)) this.markPlaying();
    } catch (error) {
      if (this.isLatest(request)) this.reportPlaybackError(error);
    }
  }

  async playSong(songId: string, storefront: string): Promise<void> {
    this.storefrontId = storefront;
    const id = songId.trim();
    if (!id) return;
    await this.runPlaybackAction({ key: "loadingTrack", params: { id } }, (instance) =>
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

  async playQueue(ids: readonly string[], storefront: string, start = 0): Promise<void> {
    this.storefrontId = storefront;
    if (ids.length === 0) return;
    await this.runPlaybackAction({ key: "loadingQueue", params: { count: ids.length } }, (instance, request) =>
      startQueue(instance, this.session, storefront, ids, start, {
        isLatest: () => this.isLatest(request),
        onAppendFailure: (error) => this.reportPlaybackError(error),
      }),
    );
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

  /** Goes to the engine queue entry of a session track, or lets the engine step. */
  private async goToSessionTrack(target: Track, step: () => Promise<unknown>): Promise<void> {
    const instance = this.instance as MusicKitInstance;
    const index = findInEngineQueue(instance, target);
    if (index >= 0) {
      await this.switchToMediaIndex(index);
      return;
    }
    try {
      await step();
      this.markPlaying();
    } catch (error) {
      this.reportPlaybackError(error);
    }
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
    await this.goToSessionTrack(track, () => instance.skipToNextItem());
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
    await this.goToSessionTrack(track, () => instance.skipToPreviousItem());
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

  async changeToQueueIndex(position: number): Promise<void> {
    if (position === this.session.currentIndex) {
      if (!this.isPlaying) await this.resume();
      return;
    }
    await this.switchToMediaIndex(position);
  }

  async removeQueueItem(position: number): Promise<void> {
    const queue = this.instance?.queue;
    if (!queue) return;
    if (typeof queue.remove === "function" && queue.items.length > 0) {
      try {
        await queue.remove(position);
      } catch (error) {
        console.warn("[MusicKit removeQueueItem]", error);
      }
    }
    this.session.removeTrack(position);
    this.notifyStateChange();
  }

  async clearQueue(): Promise<void> {
    const instance = this.instance;
    if (instance?.clearQueue) {
      try {
        await instance.clearQueue();
      } catch (error) {
        console.warn("[MusicKit clearQueue]", error);
      }
    }
    this.session.clearQueue(false);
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
    applyModeToEngine(this.instance, mode, this.session.queueTracks.length);
    this.notifyStateChange();
  }

  setPlaybackMode(mode: PlaybackMode): void {
    this.playbackMode = mode;
    this.notifyStateChange();
  }

  async handlePlaybackCompleted(): Promise<void> {
    if (this.instance) {
      // A failed rewind at the very end changes nothing the user sees.
      await this.instance.seekToTime(0).catch(() => undefined);
    }
    this.playbackTime = 0;
    this.playbackDuration = 0;
    this.isPlaying = false;
    this.currentTrack = null;
    this.session.clearQueue();
    this.statusDescriptor = { key: "ready" };
    this.error = null;
    this.notifyStateChange();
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
      return;
    }
    const next = this.session.getCurrentTrack();
    if (!next || this.session.queueTracks.length === 0) {
      await this.handlePlaybackCompleted();
      return;
    }
    const instance = this.instance;
    const index = instance ? findInEngineQueue(instance, next) : -1;
    if (instance?.changeToMediaAtIndex && index >= 0) {
      try {
        await instance.changeToMediaAtIndex(index);
        await instance.play();
        this.markPlaying();
      } catch (error) {
        this.reportPlaybackError(error);
      }
      return;
    }
    const remaining = this.session.getRemainingCatalogIds();
    if (remaining.length > 0) await this.playQueue(remaining, this.storefrontId, 0);
    else await this.playSong(next.id, this.storefrontId);
  }

  reportPlaybackError(error: unknown): void {
    const text = `${errorText(error)} ${String(error)}`;
    if (text.includes("interrupted") || text.includes("AbortError")) return;
    console.error("[MusicPlayerController] playbackError:", error);
    const message = errorText(error);
    this.isPlaying = false;
    this.error = message;
    this.setStatus({ key: "playbackError", params: { message } });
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
    if (queue.length > 0) {
      const n = Math.min(Math.max(0, Math.trunc(snapshot.currentIndex) || 0), queue.length - 1);
      session.isStation = false;
      session.mode = snapshot.mode;
      session.sourceTracks = Array.isArray(snapshot.sourceTracks) ? snapshot.sourceTracks : [];
      if (n < LONG_QUEUE) {
        session.queueTracks = queue;
        session.currentIndex = n;
        await this.playQueue(catalogIdsOf(queue), storefront, n);
      } else {
        session.queueTracks = queue.slice(n);
        session.currentIndex = 0;
        await this.playQueue(catalogIdsOf(session.queueTracks), storefront, 0);
      }
    } else if (snapshot.currentTrack?.id) {
      await this.playSong(snapshot.currentTrack.id, storefront);
    }
    if (snapshot.playbackTime > RESUME_THRESHOLD_S && this.isPlaying) {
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
    this.playbackTime = record.playbackTime;
    this.playbackDuration = current?.duration ?? 0;
    this.notifyStateChange();
  }
}
