import { useEffect, useState, type MouseEvent } from "react";
import { Pause, Play, SkipBack, SkipForward, X } from "lucide-react";
import { currentWindow } from "../../foundation/bridge";
import { useLocale } from "../../foundation/i18n/useLocale";
import {
  closeMiniPlayer,
  currentMiniPlayerState,
  onMiniPlayerState,
  pressMiniPlayer,
  returnToMainWindow,
} from "../../foundation/miniPlayer";
import type { TaskbarMediaAction } from "../../foundation/hostEvents";
import { Artwork } from "../common/Artwork";
import type { MiniPlayerState } from "../../foundation/miniPlayer";
import { progressAt, readMiniPlayerState } from "./miniPlayerModel";

/** How often the progress bar moves while the music plays. */
const PROGRESS_STEP_MS = 500;
/** A press that moves the pointer this far (CSS pixels) moves the window. */
const DRAG_THRESHOLD = 4;

const CONTROLS = "button";
const warn = (what: string) => (error: unknown) => console.warn(`[MiniPlayer] ${what}:`, error);

/** The latest state the main page published. */
function usePublishedState(): MiniPlayerState | null {
  const [received, setReceived] = useState<MiniPlayerState | null>(null);
  useEffect(() => {
    let live = true;
    let heard = false;
    const take = (payload: unknown) => {
      const state = readMiniPlayerState(payload);
      if (live && state) setReceived(state);
    };
    const stop = onMiniPlayerState((payload) => {
      heard = true;
      take(payload);
    });
    stop.catch(warn("注册事件监听失败"));
    // What was published before this page loaded; an event heard meanwhile is newer.
    currentMiniPlayerState().then((payload) => heard || take(payload), warn("读取播放状态失败"));
    return () => {
      live = false;
      void stop.then((remove) => remove(), () => {});
    };
  }, []);
  return received;
}

/** The progress, 0 to 1, moving on its own while the music plays. */
function useProgress(state: MiniPlayerState | null): number {
  // A state published after the last tick counts from its publication (positionAt).
  const [now, setNow] = useState(() => Date.now());
  const playing = state?.isPlaying ?? false;
  useEffect(() => {
    if (!playing) return;
    const timer = window.setInterval(() => setNow(Date.now()), PROGRESS_STEP_MS);
    return () => window.clearInterval(timer);
  }, [state, playing]);
  return state ? progressAt(state, now) : 0;
}

const button =
  "flex size-8 shrink-0 items-center justify-center rounded-full text-fg-secondary transition hover:bg-row-hover hover:text-fg disabled:pointer-events-none disabled:opacity-35";

/**
 * The mini player window's page: the artwork, title and artist of what the
 * main window plays, previous / play-pause / next, a thin progress bar. A
 * double-click outside the buttons returns to the main window; dragging moves it.
 */
export function MiniPlayerView() {
  const { t } = useLocale();
  const state = usePublishedState();
  const progress = useProgress(state);
  const hasTrack = Boolean(state?.trackId);
  const press = (action: TaskbarMediaAction) => () => void pressMiniPlayer(action).catch(warn("发送操作失败"));

  const onMouseDown = (event: MouseEvent<HTMLElement>) => {
    if (event.button !== 0 || (event.target instanceof Element && event.target.closest(CONTROLS))) return;
    const from = { x: event.screenX, y: event.screenY };
    const onMove = (move: globalThis.MouseEvent) => {
      if (Math.hypot(move.screenX - from.x, move.screenY - from.y) < DRAG_THRESHOLD) return;
      stop();
      if (move.buttons & 1) currentWindow.startDrag().catch(warn("移动窗口失败"));
    };
    const stop = () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", stop);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", stop);
  };
  const onDoubleClick = (event: MouseEvent<HTMLElement>) => {
    if (event.target instanceof Element && event.target.closest(CONTROLS)) return;
    returnToMainWindow().catch(warn("返回主窗口失败"));
  };

  return (
    <main
      data-testid="mini-player"
      className="relative flex h-screen w-screen select-none items-center gap-3 overflow-hidden border border-divider bg-app pl-2.5 pr-2 text-fg"
      title={t.player.miniPlayerReturnHint}
      onMouseDown={onMouseDown}
      onDoubleClick={onDoubleClick}
    >
      <Artwork url={state?.artworkUrl} size={60} alt={state?.title ?? ""} className="size-[60px] shrink-0 rounded-lg shadow-md" />
      <div className="min-w-0 flex-1">
        <p data-testid="mini-player-title" className="truncate text-sm font-semibold">
          {hasTrack ? state?.title : t.player.notPlaying}
        </p>
        <p data-testid="mini-player-artist" className="truncate text-xs text-fg-muted">
          {hasTrack ? state?.artist : ""}
        </p>
      </div>
      <div className="flex items-center gap-0.5">
        <button type="button" className={button} aria-label={t.player.previousTrack} title={t.player.previousTrack}
          disabled={!hasTrack} onClick={press("previous")}>
          <SkipBack className="size-4" />
        </button>
        <button type="button" className={`${button} size-9 text-fg`} aria-label={state?.isPlaying ? t.common.pause : t.common.play}
          title={state?.isPlaying ? t.common.pause : t.common.play} disabled={!hasTrack} onClick={press("toggle-play")}>
          {state?.isPlaying ? <Pause className="size-5" /> : <Play className="size-5" />}
        </button>
        <button type="button" className={button} aria-label={t.player.nextTrack} title={t.player.nextTrack}
          disabled={!state?.canGoNext} onClick={press("next")}>
          <SkipForward className="size-4" />
        </button>
        <button type="button" className={`${button} size-6 self-start`} aria-label={t.player.closeMiniPlayer} title={t.player.closeMiniPlayer}
          onClick={() => void closeMiniPlayer().catch(warn("关闭失败"))}>
          <X className="size-3.5" />
        </button>
      </div>
      <div className="absolute inset-x-0 bottom-0 h-[3px] bg-divider" aria-hidden="true">
        <div data-testid="mini-player-progress" className="h-full bg-brand" style={{ width: `${(progress * 100).toFixed(2)}%` }} />
      </div>
    </main>
  );
}
