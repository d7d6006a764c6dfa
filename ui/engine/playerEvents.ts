// Binds the engine's events to the player controller: state, time, duration,
// now-playing item, errors and queue changes; the auto-advance timer; the
// play-history record; and the detection of a dead audio pipeline.

import { dbRecordPlay } from "../foundation/db";
import type { StatusDescriptor, StatusKey } from "../foundation/i18n/formatStatus";
import type { Track } from "../shared/trackTypes";
import { itemToTrack, itemTrackId } from "./engineItems";
import { applyModeToEngine } from "./engineQueue";
import type { MusicKitInstance, MusicKitMediaItem } from "./musicKitTypes";
import type { PlaybackSessionManager } from "./playbackSession";
import type { SeekController } from "./seekController";

export const AUTO_ADVANCE_MS = 300;
export const HISTORY_THROTTLE_MS = 5000;
export const MAX_BLOCKED_STATION_SKIPS = 5;
/** How long the engine may load or stall before the song counts as not loading. */
export const LOAD_TIMEOUT_MS = 15_000;

const STATE_NAMES = ["none", "loading", "playing", "paused", "stopped", "ended", "seeking", "waiting", "stalled", "completed"];
const STATUS_WHEN_NOT_PLAYING: Record<string, StatusKey> = {
  loading: "buffering",
  paused: "paused",
  waiting: "buffering",
  stalled: "stalled",
};
const FINISHED_STATES = new Set(["ended", "completed"]);
/** States on the way to playing: the play button keeps what it showed. */
const TRANSIENT_STATES = new Set(["loading", "waiting", "seeking"]);
/** States that must end in playing within `LOAD_TIMEOUT_MS`. */
const LOADING_STATES = new Set(["loading", "waiting", "stalled"]);

/**
 * The name of an engine state number: by the SDK's own enumeration
 * (`MusicKit.PlaybackStates`) when it offers one, else by the table above.
 */
export function playbackStateName(state: number): string {
  const states = window.MusicKit?.PlaybackStates;
  if (states) {
    const found = Object.entries(states).find(([, value]) => value === state);
    return found ? found[0] : `state_${state}`;
  }
  return STATE_NAMES[state] ?? `state_${state}`;
}

export function statusForState(name: string, isPlaying: boolean): StatusKey {
  if (isPlaying) return "playing";
  return STATUS_WHEN_NOT_PLAYING[name] ?? "ready";
}

/** The page's first audio element (the engine's output), if any. */
export function firstAudioElement(): HTMLAudioElement | null {
  return typeof document === "undefined" ? null : document.querySelector("audio");
}

/** Whether the audio element has failed or lost its source. */
export function isAudioElementDead(audio: HTMLAudioElement | null): boolean {
  return audio !== null && (audio.error !== null || audio.networkState === HTMLMediaElement.NETWORK_NO_SOURCE);
}

/** What the events read and change of the player (the player controller). */
export interface EventsPlayer {
  readonly session: PlaybackSessionManager;
  readonly seekController: Pick<SeekController, "processTimeUpdate">;
  playbackStateName: string;
  isPlaying: boolean;
  statusDescriptor: StatusDescriptor;
  error: string | null;
  currentTrack: Track | null;
  playbackTime: number;
  playbackDuration: number;
  notifyStateChange(): void;
  setStatus(descriptor: StatusDescriptor): void;
  triggerEngineRecovery(playbackTime: number): void;
  reportLoadTimeout(): void;
  handlePlaybackCompleted(): Promise<void>;
  skipToNextItem(): Promise<void>;
  skipBlockedItem(): Promise<void>;
  alignEngineQueue(): Promise<void>;
}

export class PlayerEvents {
  boundInstance: MusicKitInstance | null = null;
  lastRecordedTrackId: string | null = null;
  lastRecordedAt = 0;
  autoAdvanceTimer: ReturnType<typeof setTimeout> | null = null;
  loadTimer: ReturnType<typeof setTimeout> | null = null;
  consecutiveBlacklistSkips = 0;

  private readonly player: EventsPlayer;

  constructor(player: EventsPlayer) {
    this.player = player;
  }

  bind(instance: MusicKitInstance): void {
    if (this.boundInstance === instance) return;
    this.boundInstance = instance;
    this.cancelAutoAdvance();
    this.cancelLoadTimer();
    const events = window.MusicKit?.Events ?? {};
    const on = (name: string | undefined, handler: () => void) => {
      if (name) instance.addEventListener(name, () => this.whenCurrent(instance, handler));
    };
    on(events.playbackStateDidChange, () => this.onStateChange(instance));
    on(events.playbackTimeDidChange, () => this.onTimeChange(instance));
    on(events.playbackDurationDidChange, () => this.onDurationChange(instance));
    on(events.nowPlayingItemDidChange, () => this.onNowPlayingChange(instance));
    if (events.playbackError) {
      instance.addEventListener(events.playbackError, (event) => this.whenCurrent(instance, () => this.onError(event)));
    }
    if (events.queueItemsDidChange && events.queuePositionDidChange) {
      on(events.queueItemsDidChange, () => this.onQueueChange(instance));
      on(events.queuePositionDidChange, () => this.onQueueChange(instance));
    }
  }

  /** Events of an instance that is no longer bound are ignored. */
  private whenCurrent(instance: MusicKitInstance, handler: () => void): void {
    if (this.boundInstance === instance) handler();
  }

  private cancelLoadTimer(): void {
    if (this.loadTimer !== null) clearTimeout(this.loadTimer);
    this.loadTimer = null;
  }

  /** A load or stall that has not reached playing in time ends in an error (a lost network, a dead source). */
  private watchLoading(instance: MusicKitInstance, name: string): void {
    if (!LOADING_STATES.has(name)) {
      this.cancelLoadTimer();
      return;
    }
    this.loadTimer ??= setTimeout(() => {
      this.loadTimer = null;
      if (!instance.isPlaying && LOADING_STATES.has(playbackStateName(instance.playbackState))) this.player.reportLoadTimeout();
    }, LOAD_TIMEOUT_MS);
  }

  cancelAutoAdvance(): void {
    if (this.autoAdvanceTimer !== null) clearTimeout(this.autoAdvanceTimer);
    this.autoAdvanceTimer = null;
  }

  private onStateChange(instance: MusicKitInstance): void {
    const player = this.player;
    const name = playbackStateName(instance.playbackState);
    const isPlaying = Boolean(instance.isPlaying);
    player.playbackStateName = name;
    player.isPlaying = isPlaying || (TRANSIENT_STATES.has(name) && player.isPlaying);
    // An error stays shown until something plays (the engine stops after most failures).
    if (isPlaying) player.error = null;
    if (isPlaying || player.error === null) player.statusDescriptor = { key: statusForState(name, isPlaying) };
    player.notifyStateChange();
    this.watchLoading(instance, name);

    const audio = firstAudioElement();
    if (audio && (name === "stalled" || audio.error)) {
      const item = instance.nowPlayingItem;
      console.warn(
        `[PlayerEvents] state=${name}, nowPlayingId=${item?.id ?? "-"}, audioError=${audio.error?.code ?? "none"}, ` +
          `networkState=${audio.networkState ?? "-"}, readyState=${audio.readyState ?? "-"}, paused=${audio.paused ?? "-"}`,
      );
    }
    if (name === "stopped" && isAudioElementDead(audio)) {
      const session = player.session;
      const hasSomething =
        player.currentTrack !== null || session.queueTracks.length > 0 || (session.isStation && Boolean(session.context.id));
      if (hasSomething) player.triggerEngineRecovery(player.playbackTime);
    }

    if (isPlaying || !(FINISHED_STATES.has(name) || name === "none")) this.cancelAutoAdvance();
    if (FINISHED_STATES.has(name) && player.session.mode !== "repeat-one") {
      this.cancelAutoAdvance();
      const endedItemId = instance.nowPlayingItem?.id ?? null;
      this.autoAdvanceTimer = setTimeout(() => {
        this.autoAdvanceTimer = null;
        const stillSame = (instance.nowPlayingItem?.id ?? null) === endedItemId;
        const stateName = playbackStateName(instance.playbackState);
        if (!stillSame || instance.isPlaying || !(FINISHED_STATES.has(stateName) || stateName === "none")) return;
        const engineCount = instance.queue?.items.length ?? 0;
        if (!player.session.isStation && engineCount <= 1 && player.session.queueTracks.length <= 1) {
          void player.handlePlaybackCompleted();
        } else {
          void player.skipToNextItem();
        }
      }, AUTO_ADVANCE_MS);
    }
  }

  private onTimeChange(instance: MusicKitInstance): void {
    const player = this.player;
    const time = instance.currentPlaybackTime ?? 0;
    if (!player.seekController.processTimeUpdate(time)) return;
    if (time < 0.5 && player.playbackTime > 0.5) return;
    // A report of the song before a change, from an element still holding it.
    if (player.playbackDuration > 0 && time > player.playbackDuration + 1) return;
    player.playbackTime = time;
    player.session.updatePlaybackTime(time);
    player.notifyStateChange();
  }

  private onDurationChange(instance: MusicKitInstance): void {
    this.player.playbackDuration = instance.currentPlaybackDuration ?? 0;
    this.player.notifyStateChange();
  }

  private onNowPlayingChange(instance: MusicKitInstance): void {
    const player = this.player;
    this.cancelAutoAdvance();
    const item = instance.nowPlayingItem;
    if (item) {
      const track = itemToTrack(item);
      if (player.session.isBlacklisted(track.id) && this.consecutiveBlacklistSkips < MAX_BLOCKED_STATION_SKIPS) {
        // A blocked song never plays: a station skips it, a queue goes on to its next song.
        this.consecutiveBlacklistSkips += 1;
        void (player.session.isStation ? player.skipToNextItem() : player.skipBlockedItem());
        return;
      }
      this.consecutiveBlacklistSkips = 0;
      if (track.id !== player.currentTrack?.id) {
        // The new song starts at 0:00 with its own length, whatever the engine still reports of the old one.
        player.playbackTime = 0;
        player.playbackDuration = track.duration;
      }
      player.currentTrack = track;
      this.recordPlay(track);
    } else if (!instance.isPlaying && (instance.queue?.items.length ?? 0) === 0) {
      player.currentTrack = null;
    }
    player.session.syncNowPlaying(player.currentTrack);
    player.notifyStateChange();
  }

  private recordPlay(track: { id: string; title: string; artist: string; artworkUrl?: string }): void {
    if (!track.id) return;
    const now = Date.now();
    if (track.id === this.lastRecordedTrackId && now - this.lastRecordedAt <= HISTORY_THROTTLE_MS) return;
    this.lastRecordedTrackId = track.id;
    this.lastRecordedAt = now;
    dbRecordPlay({
      track_id: track.id,
      track_title: track.title,
      artist_name: track.artist,
      artwork_url: track.artworkUrl ?? null,
    }).catch((error: unknown) => console.warn("[SQLite record_play 失败]", error));
  }

  private onError(event: unknown): void {
    console.error("[MusicKit Event] playbackError:", event);
    const e = (event ?? {}) as { message?: unknown; description?: unknown };
    const message =
      typeof e.message === "string" && e.message
        ? e.message
        : typeof e.description === "string" && e.description
          ? e.description
          : JSON.stringify(event);
    this.player.error = message;
    this.player.setStatus({ key: "playbackError", params: { message } });
  }

  private onQueueChange(instance: MusicKitInstance): void {
    const player = this.player;
    const session = player.session;
    const items = instance.queue?.items;
    if (!items) return;
    const now = instance.nowPlayingItem;
    const nowId = now ? itemTrackId(now) : undefined;
    if (session.isStation || session.followsEngine) {
      // The engine resolved this list itself (station, or a start by id): take it over.
      const tracks = items
        .filter(
          (item): item is MusicKitMediaItem =>
            Boolean(item) && item.type !== "stations" && item.type !== "station" && Boolean(item.title || item.attributes?.name),
        )
        .map(itemToTrack);
      session.adoptEngineQueue(tracks, nowId);
      if (!session.isStation && tracks.some((t) => session.isBlacklisted(t.id))) void player.alignEngineQueue();
    } else if (now) {
      session.syncNowPlaying(itemToTrack(now));
    }
    applyModeToEngine(instance, session.mode);
    player.notifyStateChange();
  }
}
