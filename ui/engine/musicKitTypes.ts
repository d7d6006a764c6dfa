// The part of the MusicKit web SDK (v3) surface that Fenwa uses.

export interface MusicKitPlayParams {
  id?: string;
  kind?: string;
  catalogId?: string;
}

export interface MusicKitMediaItem {
  id: string;
  type?: string;
  title?: string;
  artistName?: string;
  artworkURL?: string;
  /** Milliseconds. */
  playbackDuration?: number;
  playParams?: MusicKitPlayParams;
  /** The clear preview's address, where the song has one. */
  previewURL?: string;
  attributes?: {
    name?: string;
    artistName?: string;
    artwork?: { url?: string };
    durationInMillis?: number;
    playParams?: MusicKitPlayParams;
    previews?: Array<{ url?: string }>;
  };
}

export interface MusicKitQueue {
  readonly items: MusicKitMediaItem[];
  remove?(index: number): unknown;
}

export type MusicKitQueueDescriptor = {
  song?: string;
  songs?: string[];
  album?: string;
  playlist?: string;
  station?: string;
  startPosition?: number;
  startPlaying?: boolean;
};

export interface MusicKitInstance {
  musicUserToken?: string | null;
  storefrontId?: string;
  volume: number;
  /** Kbps of the streams the engine asks for (`MusicKit.PlaybackBitrate`). */
  bitrate?: number;
  repeatMode: number;
  shuffle?: number;
  /** Plays previews only, even where the full song could play. */
  previewOnly?: boolean;
  readonly playbackState: number;
  readonly isPlaying: boolean;
  readonly nowPlayingItem?: MusicKitMediaItem | null;
  /** The now-playing item's position in the queue. */
  readonly nowPlayingItemIndex?: number;
  /** Seconds. */
  readonly currentPlaybackTime?: number;
  /** Seconds. */
  readonly currentPlaybackDuration?: number;
  readonly queue?: MusicKitQueue;
  _playbackErrorDialog?: boolean;
  addEventListener(name: string, callback: (event: unknown) => void): void;
  setQueue(descriptor: MusicKitQueueDescriptor): Promise<unknown>;
  playLater?(descriptor: { songs: string[] }): Promise<unknown>;
  play(): Promise<unknown>;
  pause(): Promise<unknown> | void;
  stop?(): Promise<unknown> | void;
  seekToTime(seconds: number): Promise<unknown>;
  skipToNextItem(): Promise<unknown>;
  skipToPreviousItem(): Promise<unknown>;
  changeToMediaAtIndex?(index: number): Promise<unknown>;
  clearQueue?(): Promise<unknown>;
  unauthorize?(): Promise<unknown>;
}

export interface MusicKitConfiguration {
  developerToken: string;
  app: { name: string; build: string };
  storefrontId: string;
  suppressErrorDialog: boolean;
  musicUserToken?: string;
}

export interface MusicKitGlobal {
  configure(options: MusicKitConfiguration): Promise<unknown>;
  getInstance(): MusicKitInstance | undefined;
  Events: Record<string, string>;
  /** The SDK's state numbers by name, where it offers them. */
  PlaybackStates?: Readonly<Record<string, unknown>>;
  PlaybackBitrate?: Readonly<{ HIGH?: number; STANDARD?: number }>;
}

declare global {
  interface Window {
    MusicKit?: MusicKitGlobal;
  }
}
