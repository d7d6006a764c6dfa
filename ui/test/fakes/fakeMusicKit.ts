// A scripted, in-memory MusicKit instance for the engine's tests: it records
// every call, resolves song ids from a catalogue of known ids, emits the SDK's
// events, and lets a test hold a call open or drive the playback state. Its
// queue behaves like the SDK's (and the fake services' stand-in): removing the
// now-playing item is refused, a song that ends leads to the next item, and
// only repeat mode 2 wraps to the first.

import type { MusicKitGlobal, MusicKitInstance, MusicKitMediaItem, MusicKitQueueDescriptor } from "../../engine/musicKitTypes";

export const FAKE_EVENTS = {
  playbackStateDidChange: "playbackStateDidChange",
  playbackTimeDidChange: "playbackTimeDidChange",
  playbackDurationDidChange: "playbackDurationDidChange",
  nowPlayingItemDidChange: "nowPlayingItemDidChange",
  playbackError: "playbackError",
  queueItemsDidChange: "queueItemsDidChange",
  queuePositionDidChange: "queuePositionDidChange",
};

export const State = { none: 0, loading: 1, playing: 2, paused: 3, stopped: 4, ended: 5, waiting: 7, completed: 9 } as const;

export function fakeItem(id: string, seconds = 200): MusicKitMediaItem {
  return {
    id,
    type: "songs",
    title: `Song ${id}`,
    artistName: "Artist",
    artworkURL: `https://art.example/${id}/{w}x{h}bb.jpg`,
    playbackDuration: seconds * 1000,
    playParams: { id, kind: "song" },
  };
}

export interface FakeCall {
  method: string;
  args: unknown[];
}

export class FakeMusicKit implements MusicKitInstance {
  musicUserToken: string | null = null;
  storefrontId = "us";
  volume = 1;
  bitrate?: number;
  repeatMode = 0;
  shuffle = 0;
  playbackState: number = State.none;
  nowPlayingItem: MusicKitMediaItem | null = null;
  currentPlaybackTime = 0;
  currentPlaybackDuration = 0;
  readonly calls: FakeCall[] = [];
  /** Ids the catalogue cannot resolve. */
  readonly unresolvable = new Set<string>();
  /** Station id -> song ids it plays. */
  readonly stations = new Map<string, string[]>();
  /** Album or playlist id -> its song ids (others resolve to a1, a2, a3). */
  readonly collections = new Map<string, string[]>();
  /** Song id -> its length in seconds (others last 200 s). */
  readonly durations = new Map<string, number>();
  /** When set, setQueue waits for it before doing anything. */
  gate: Promise<void> | null = null;

  private items: MusicKitMediaItem[] = [];
  private position = -1;
  private readonly listeners = new Map<string, Array<(event: unknown) => void>>();

  get queue() {
    return {
      items: this.items.slice(),
      remove: (index: number) => {
        this.calls.push({ method: "queue.remove", args: [index] });
        if (index === this.position || index < 0 || index >= this.items.length) {
          throw new Error(`INVALID_ARGUMENTS: cannot remove item ${index}`);
        }
        this.items.splice(index, 1);
        if (index < this.position) this.position -= 1;
        this.emit("queueItemsDidChange");
      },
    };
  }

  get nowPlayingItemIndex(): number {
    return this.position;
  }

  /** The ids of the items after the now-playing one. */
  upcomingIds(): string[] {
    return this.items.slice(this.position + 1).map((item) => item.id);
  }

  /** The now-playing song comes to its end, as the SDK handles it. */
  finishCurrent(): void {
    this.setState(State.ended);
    if (this.repeatMode === 1) {
      this.moveTo(this.position);
      this.setState(State.playing);
    } else if (this.position + 1 < this.items.length) {
      this.moveTo(this.position + 1);
      this.setState(State.playing);
    } else if (this.repeatMode === 2 && this.items.length > 0) {
      this.moveTo(0);
      this.setState(State.playing);
    } else {
      this.setState(State.completed);
    }
  }

  get isPlaying(): boolean {
    return this.playbackState === State.playing;
  }

  addEventListener(name: string, callback: (event: unknown) => void): void {
    this.listeners.set(name, [...(this.listeners.get(name) ?? []), callback]);
  }

  emit(name: keyof typeof FAKE_EVENTS, event: unknown = {}): void {
    for (const callback of this.listeners.get(name) ?? []) callback(event);
  }

  setState(state: number): void {
    this.playbackState = state;
    this.emit("playbackStateDidChange", { state });
  }

  reportTime(seconds: number): void {
    this.currentPlaybackTime = seconds;
    this.emit("playbackTimeDidChange");
  }

  callsTo(method: string): unknown[][] {
    return this.calls.filter((c) => c.method === method).map((c) => c.args);
  }

  private unresolved(ids: string[]): Error | null {
    const missing = ids.filter((id) => this.unresolvable.has(id));
    return missing.length ? new Error(`MEDIA_DESCRIPTOR: Some items could not be resolved: ${missing.join(", ")}`) : null;
  }

  private moveTo(index: number): void {
    this.position = index;
    this.nowPlayingItem = this.items[index] ?? null;
    this.currentPlaybackTime = 0;
    this.currentPlaybackDuration = (this.nowPlayingItem?.playbackDuration ?? 0) / 1000;
    this.emit("queuePositionDidChange");
    this.emit("nowPlayingItemDidChange");
  }

  async setQueue(descriptor: MusicKitQueueDescriptor): Promise<unknown> {
    this.calls.push({ method: "setQueue", args: [descriptor] });
    if (this.gate) await this.gate;
    const collection = descriptor.album ?? descriptor.playlist;
    const ids =
      descriptor.songs ??
      (descriptor.song
        ? [descriptor.song]
        : descriptor.station
          ? (this.stations.get(descriptor.station) ?? [])
          : ((collection ? this.collections.get(collection) : undefined) ?? ["a1", "a2", "a3"]));
    const failure = this.unresolved(ids);
    if (failure) throw failure;
    this.items = ids.map((id) => fakeItem(id, this.durations.get(id)));
    this.emit("queueItemsDidChange");
    this.moveTo(Math.min(descriptor.startPosition ?? 0, this.items.length - 1));
    if (descriptor.startPlaying) this.setState(State.playing);
    return this.queue;
  }

  async playLater(descriptor: { songs: string[] }): Promise<unknown> {
    this.calls.push({ method: "playLater", args: [descriptor] });
    const failure = this.unresolved(descriptor.songs);
    if (failure) throw failure;
    this.items.push(...descriptor.songs.map((id) => fakeItem(id, this.durations.get(id))));
    this.emit("queueItemsDidChange");
    return undefined;
  }

  async play(): Promise<unknown> {
    this.calls.push({ method: "play", args: [] });
    if (this.items.length > 0) this.setState(State.playing);
    return undefined;
  }

  async pause(): Promise<unknown> {
    this.calls.push({ method: "pause", args: [] });
    this.setState(State.paused);
    return undefined;
  }

  async stop(): Promise<unknown> {
    this.calls.push({ method: "stop", args: [] });
    this.currentPlaybackTime = 0;
    this.setState(State.stopped);
    return undefined;
  }

  async seekToTime(seconds: number): Promise<unknown> {
    this.calls.push({ method: "seekToTime", args: [seconds] });
    return undefined;
  }

  async skipToNextItem(): Promise<unknown> {
    this.calls.push({ method: "skipToNextItem", args: [] });
    if (this.position + 1 < this.items.length) this.moveTo(this.position + 1);
    return undefined;
  }

  async skipToPreviousItem(): Promise<unknown> {
    this.calls.push({ method: "skipToPreviousItem", args: [] });
    if (this.position > 0) this.moveTo(this.position - 1);
    return undefined;
  }

  async changeToMediaAtIndex(index: number): Promise<unknown> {
    this.calls.push({ method: "changeToMediaAtIndex", args: [index] });
    this.moveTo(index);
    this.setState(State.playing);
    return undefined;
  }

  async clearQueue(): Promise<unknown> {
    this.calls.push({ method: "clearQueue", args: [] });
    this.items = [];
    this.position = -1;
    this.setState(State.none);
    this.nowPlayingItem = null;
    this.emit("queueItemsDidChange");
    this.emit("nowPlayingItemDidChange");
    return undefined;
  }

  async unauthorize(): Promise<unknown> {
    this.calls.push({ method: "unauthorize", args: [] });
    this.musicUserToken = null;
    return undefined;
  }
}

/** Puts an SDK global on the window whose instance is the given fake. */
export function installMusicKitGlobal(instance: FakeMusicKit): MusicKitGlobal & { configurations: unknown[] } {
  const configurations: unknown[] = [];
  const sdk = {
    configurations,
    Events: FAKE_EVENTS,
    configure: async (options: unknown) => {
      configurations.push(options);
      return instance;
    },
    getInstance: () => (configurations.length > 0 ? instance : undefined),
  };
  window.MusicKit = sdk;
  return sdk;
}
