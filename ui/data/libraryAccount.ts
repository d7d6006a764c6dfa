/**
 * What the library synchronisation needs of the engine: the tokens, the
 * current track, the rating calls, and the play queue's blocked songs.
 */
import type { Track } from "../shared/trackTypes";

export interface LibraryAccount {
  readonly developerToken: string | null;
  readonly userToken: string | null;
  /** The engine's state; here only its current track is read. */
  getSnapshot(): { readonly currentTrack: Track | null };
  fetchSongRating(songId: string): Promise<boolean>;
  setSongRating(songId: string, liked: boolean): Promise<void>;
  setSongDislike(songId: string, on: boolean): Promise<void>;
  /** Takes a newly blocked song out of the playing queue (and skips it when it plays). */
  handleTrackBlacklisted(catalogId: string): Promise<void>;
}

/** The playback session's set of blocked songs, which its queues skip. */
export interface BlockedQueueSongs {
  setBlacklistedIds(ids: readonly string[]): void;
  unblacklistTrack(catalogId: string): void;
  removeTrackFromActiveSession(catalogId: string): void;
}

/** A change-notifying set of ids shared by every component that shows it. */
export class SharedIdSet {
  readonly ids = new Set<string>();
  private readonly listeners = new Set<() => void>();
  /** Bumped on every notification, so that hooks can tell a change. */
  version = 0;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  notify(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) listener();
  }
}

/** The error's own message, else the fallback text. */
export function messageOf(error: unknown, fallback: string): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return message || fallback;
}
