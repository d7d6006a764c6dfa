/**
 * Keeps the desktop's media controls (MPRIS on Linux) showing the loaded song,
 * its position and the volume, and turns their seek and volume requests back
 * into player actions.
 */
import { isInsideShell } from "./bridge";
import { updateNowPlaying, type NowPlayingReport } from "./hostCommands";
import { onMediaSeek, onMediaVolume } from "./hostEvents";

/** What the media controls show of the player. */
export interface NowPlayingState {
  readonly isPlaying: boolean;
  readonly currentTrack: { id: string; title: string; artist: string; artworkUrl?: string; duration: number } | null;
  readonly playbackTime: number;
  /** Seconds as the player knows them once the song has loaded; 0 before. */
  readonly playbackDuration: number;
  readonly queuePosition: number;
  readonly queueItems: readonly unknown[];
  readonly isStation: boolean;
  readonly volume: number;
}

/** What the media controls ask of the player. */
export interface NowPlayingPlayer {
  seekTo(seconds: number): unknown;
  setVolume(value: number): void;
}

/** The artwork size the desktops' media widgets show, in pixels. */
const ARTWORK_PIXELS = 512;
/** A position this far from where the last report leads is a seek, and is reported. */
const JUMP_SECONDS = 1;

function reportOf(player: NowPlayingState): NowPlayingReport {
  const track = player.currentTrack;
  const finite = (value: number) => (Number.isFinite(value) && value > 0 ? value : 0);
  return {
    trackId: track?.id ?? "",
    title: track?.title ?? "",
    artist: track?.artist ?? "",
    album: "",
    artworkUrl: track?.artworkUrl?.replace("{w}", String(ARTWORK_PIXELS)).replace("{h}", String(ARTWORK_PIXELS)) ?? "",
    // The length the player bar shows: the player's once known, else the catalogue's.
    duration: track ? finite(player.playbackDuration) || finite(track.duration) : 0,
    position: track ? finite(player.playbackTime) : 0,
    // As the player bar's next button: the list repeats, so the last song has a next one too.
    canGoNext: track !== null && (player.isStation || player.queueItems.length > 1),
    canGoPrevious: track !== null && player.queuePosition > 0,
    volume: Math.min(1, finite(player.volume)),
  };
}

/** Where a report goes, with whether the song plays: the media controls by default. */
export type NowPlayingSend = (report: NowPlayingReport, isPlaying: boolean) => Promise<unknown>;

/**
 * A sync function that reports the loaded song (as `read` answers it) through
 * `send` when anything but the running position changed, or the position
 * jumped (a seek). Sends are not awaited and not retried.
 */
export function createNowPlayingSync(
  read: () => NowPlayingState,
  now: () => number = () => performance.now(),
  send: NowPlayingSend = updateNowPlaying,
): () => void {
  let last: NowPlayingReport | undefined;
  let lastPlaying = false;
  let lastAt = 0;
  return () => {
    if (!isInsideShell()) return;
    const player = read();
    const report = reportOf(player);
    const at = now();
    const expected = last ? last.position + (lastPlaying ? (at - lastAt) / 1000 : 0) : 0;
    const same =
      last !== undefined &&
      player.isPlaying === lastPlaying &&
      (Object.keys(report) as Array<keyof NowPlayingReport>).every((key) => key === "position" || report[key] === last?.[key]) &&
      Math.abs(report.position - expected) <= JUMP_SECONDS;
    if (same) return;
    last = report;
    lastPlaying = player.isPlaying;
    lastAt = at;
    send(report, player.isPlaying).catch((error: unknown) => {
      console.warn("[NowPlaying] 同步播放信息失败:", error);
    });
  };
}

/**
 * Inside the shell, subscribes to the media controls' seek and volume
 * requests. Resolves to the unsubscribe function, or null outside the shell or
 * when subscribing failed.
 */
export async function listenNowPlayingRequests(player: NowPlayingPlayer): Promise<(() => void) | null> {
  if (!isInsideShell()) return null;
  try {
    const removers = await Promise.all([
      onMediaSeek((seconds) => {
        if (typeof seconds !== "number") return;
        const started = player.seekTo(seconds);
        if (started instanceof Promise) started.catch((error: unknown) => console.warn("[NowPlaying] 跳转失败:", error));
      }),
      onMediaVolume((volume) => {
        if (typeof volume === "number") player.setVolume(volume);
      }),
    ]);
    return () => removers.forEach((remove) => remove());
  } catch (error) {
    console.warn("[NowPlaying] 注册事件监听失败:", error);
    return null;
  }
}
