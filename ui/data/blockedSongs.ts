/**
 * Blocked songs: loaded from the local store at start-up (inside the shell),
 * toggled after a confirmation with the local store and a dislike rating
 * written, and rolled back completely when either write fails.
 */
import { isInsideShell } from "../foundation/bridge";
import { dbAddToBlacklist, dbGetBlacklistIds, dbRemoveFromBlacklist } from "../foundation/db";
import { resolveLanguage, translations } from "../foundation/i18n/language";
import type { BlacklistInput } from "../foundation/records";
import { messageOf, SharedIdSet, type BlockedQueueSongs, type LibraryAccount } from "./libraryAccount";
import { isLibraryId } from "./resourceMapping";

export const NO_CATALOG_ID = "缺少有效的公网 Catalog ID，无法执行屏蔽";

export interface BlockDetails {
  catalogId?: string;
  title?: string;
  artist?: string;
  artworkUrl?: string;
}

export interface BlockConfirmation {
  title: string;
  description: string;
  confirmText: string;
  cancelText: string;
  variant: "danger";
}

export interface BlockedSongsDeps {
  account: () => LibraryAccount;
  queue: BlockedQueueSongs;
  confirm: (options: BlockConfirmation) => Promise<boolean>;
  showError: (title: string) => void;
}

/** The id a song is blocked under: its catalogue id, else its own id, when not a library id; else "". */
export function resolveBlockId(songId?: string | null, catalogId?: string | null): string {
  for (const candidate of [catalogId, songId]) {
    const id = (candidate ?? "").trim();
    if (id && !isLibraryId(id)) return id;
  }
  return "";
}

function blockConfirmation(songTitle: string | undefined): BlockConfirmation {
  const { common } = translations[resolveLanguage()];
  return {
    title: common.blockConfirmTitle,
    description: songTitle
      ? `确定要屏蔽《${songTitle}》吗？屏蔽后将不再自动播放此歌曲，并向 Apple Music 减少类似推荐。`
      : common.blockConfirmDesc,
    confirmText: common.block,
    cancelText: common.cancel,
    variant: "danger",
  };
}

function blacklistInputOf(catalogId: string, details: BlockDetails): BlacklistInput {
  return {
    catalog_id: catalogId,
    title: details.title || "-",
    artist_name: details.artist || "-",
    artwork_url: details.artworkUrl || null,
  };
}

export class BlockedSongs extends SharedIdSet {
  loaded = false;

  constructor(private readonly deps: BlockedSongsDeps) {
    super();
  }

  /** Outside the shell there is no local store: nothing is loaded. */
  async loadFromStore(): Promise<void> {
    if (!isInsideShell()) return;
    try {
      for (const id of await dbGetBlacklistIds()) this.ids.add(id);
      this.deps.queue.setBlacklistedIds([...this.ids]);
      this.loaded = true;
      this.notify();
    } catch (error) {
      console.error("[useSongBlacklist initFromSQLite error]", error);
    }
  }

  isBlocked(songId?: string | null, catalogId?: string | null): boolean {
    const id = resolveBlockId(songId, catalogId);
    return id !== "" && this.ids.has(id);
  }

  async toggle(songId: string, details: BlockDetails = {}): Promise<void> {
    const id = resolveBlockId(songId, details.catalogId);
    if (!id) {
      this.deps.showError(NO_CATALOG_ID);
      throw new Error(NO_CATALOG_ID);
    }
    if (this.ids.has(id)) await this.unblock(id, details);
    else await this.block(id, details);
  }

  /** Toggles the engine's current song; nothing when there is none. */
  async toggleCurrent(): Promise<void> {
    const track = this.deps.account().getSnapshot().currentTrack;
    if (!track) return;
    await this.toggle(track.id, { catalogId: track.catalogId, title: track.title, artist: track.artist, artworkUrl: track.artworkUrl });
  }

  private async unblock(id: string, details: BlockDetails): Promise<void> {
    const { queue } = this.deps;
    this.ids.delete(id);
    queue.unblacklistTrack(id);
    this.notify();
    try {
      await dbRemoveFromBlacklist(id);
      await this.deps.account().setSongDislike(id, false);
    } catch (error) {
      console.error("[toggleSongBlacklist remove error]", error);
      this.deps.showError(messageOf(error, "取消屏蔽失败"));
      this.ids.add(id);
      queue.removeTrackFromActiveSession(id);
      await dbAddToBlacklist(blacklistInputOf(id, details)).catch((rollbackError: unknown) =>
        console.error("[toggleSongBlacklist rollback error]", rollbackError),
      );
      this.notify();
      throw error;
    }
  }

  private async block(id: string, details: BlockDetails): Promise<void> {
    const { queue } = this.deps;
    if (!(await this.deps.confirm(blockConfirmation(details.title)))) return;
    this.ids.add(id);
    this.notify();
    try {
      await dbAddToBlacklist(blacklistInputOf(id, details));
      await this.deps.account().setSongDislike(id, true);
    } catch (error) {
      console.error("[toggleSongBlacklist add error]", error);
      this.deps.showError(messageOf(error, "屏蔽歌曲失败"));
      this.ids.delete(id);
      queue.unblacklistTrack(id);
      await dbRemoveFromBlacklist(id).catch((rollbackError: unknown) =>
        console.error("[toggleSongBlacklist rollback error]", rollbackError),
      );
      this.notify();
      throw error;
    }
    await this.deps.account().handleTrackBlacklisted(id);
  }
}
