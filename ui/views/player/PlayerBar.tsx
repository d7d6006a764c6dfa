import { useState, type KeyboardEvent, type ReactNode, type WheelEvent } from "react";
import {
  Ban,
  ChevronUp,
  Heart,
  ListMusic,
  MicVocal,
  PictureInPicture2,
  Pause,
  Play,
  Repeat,
  Repeat1,
  Shuffle,
  SkipBack,
  SkipForward,
  Volume2,
  VolumeX,
} from "lucide-react";
import type { PlaybackClock } from "../../engine/playbackClock";
import type { PlaybackMode, Track } from "../../shared/trackTypes";
import { ArtistLink } from "../../foundation/components/ArtistLink";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Artwork } from "../common/Artwork";
import { ProgressRow } from "./ProgressRow";
import { SleepTimerButton } from "./SleepTimerButton";
import { sliderKeyTarget, VOLUME_KEY_STEPS } from "./sliderKeys";

const WHEEL_VOLUME_STEP = 0.05;

export interface PlayerBarProps {
  currentTrack: Track | null;
  isPlaying: boolean;
  /** The playback position, read only by the progress row. */
  clock: PlaybackClock;
  playbackDuration: number;
  volume: number;
  playbackMode: PlaybackMode;
  isStation?: boolean;
  isQueueOpen?: boolean;
  isLyricsOpen?: boolean;
  queueLength?: number;
  isLiked?: boolean;
  onToggleLike?: () => void;
  isBlacklisted?: boolean;
  onToggleBlacklist?: () => void;
  onTogglePlay: () => void;
  onSkipNext: () => void;
  onSkipPrevious: () => void;
  onSeek: (seconds: number) => void;
  onVolumeChange: (volume: number) => void;
  onVolumeCommit: (volume: number) => void;
  onCyclePlaybackMode: () => void;
  onToggleLyrics: () => void;
  onToggleQueue?: () => void;
  /** Stops the music when the sleep timer runs out; the timer's button shows only when given. */
  onSleep?: () => void;
  /** Opens the mini player window (inside the shell only). */
  onOpenMiniPlayer?: () => void;
}

const iconButton =
  "flex size-9 items-center justify-center rounded-full text-fg-secondary transition hover:bg-row-hover hover:text-fg disabled:pointer-events-none disabled:opacity-35";

/** A button that opens and closes a panel, shown pressed while the panel is open. */
function PanelToggle({ label, open, onToggle, children }: { label: string; open: boolean; onToggle: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      className={`${iconButton} ${open ? "bg-brand-soft text-brand hover:text-brand" : ""}`}
      title={label}
      aria-label={label}
      aria-pressed={open}
      onClick={onToggle}
    >
      {children}
    </button>
  );
}

/** The bar along the bottom: the current track, transport, progress, like/block, lyrics, queue and volume. */
export function PlayerBar(props: PlayerBarProps) {
  const {
    currentTrack,
    isPlaying,
    clock,
    playbackDuration,
    volume,
    playbackMode,
    isStation = false,
    isQueueOpen = false,
    isLyricsOpen = false,
    queueLength = 0,
    isLiked = false,
    onToggleLike,
    isBlacklisted = false,
    onToggleBlacklist,
  } = props;
  const { t } = useLocale();
  const [volumeDragging, setVolumeDragging] = useState(false);
  const [lastVolume, setLastVolume] = useState(volume > 0 ? volume : 0.5);
  if (volume > 0 && volume !== lastVolume) setLastVolume(volume);

  const hasTrack = currentTrack !== null;
  const total = playbackDuration > 0 ? playbackDuration : (currentTrack?.duration ?? 0);

  const modeTitle = isStation
    ? t.player.stationModeLock
    : playbackMode === "shuffle"
      ? t.player.modeShuffle
      : playbackMode === "repeat-one"
        ? t.player.modeRepeatOne
        : t.player.modeOrder;
  const ModeIcon = playbackMode === "shuffle" ? Shuffle : playbackMode === "repeat-one" ? Repeat1 : Repeat;
  const nextBlocked = !isStation && queueLength <= 1;

  const changeVolume = (value: number) => {
    if (value > 0) setLastVolume(value);
    props.onVolumeChange(value);
  };

  const changeVolumeByKey = (e: KeyboardEvent<HTMLInputElement>) => {
    const target = sliderKeyTarget(e.key, volume, 1, VOLUME_KEY_STEPS);
    if (target === null) return;
    e.preventDefault();
    changeVolume(target);
    props.onVolumeCommit(target);
  };

  // The wheel over the volume: a twentieth of full volume per notch, up when turned away from the user.
  const changeVolumeByWheel = (e: WheelEvent<HTMLElement>) => {
    if (e.deltaY === 0) return;
    const target = Math.round(Math.min(1, Math.max(0, volume + (e.deltaY < 0 ? WHEEL_VOLUME_STEP : -WHEEL_VOLUME_STEP))) * 100) / 100;
    changeVolume(target);
    props.onVolumeCommit(target);
  };

  const toggleMute = () => {
    const next = volume > 0 ? 0 : lastVolume > 0 ? lastVolume : 0.5;
    props.onVolumeChange(next);
    props.onVolumeCommit(next);
  };

  return (
    <div
      data-testid="player-bar"
      className="glass-island pointer-events-auto flex h-[76px] w-full items-center gap-4 rounded-3xl border border-divider px-4 shadow-[0_24px_60px_-24px_rgba(0,0,0,0.45)]"
    >
      {/* Left: the track */}
      <div className="flex w-1/4 min-w-[180px] items-center gap-3">
        <button
          type="button"
          onClick={props.onToggleLyrics}
          title={t.player.immersiveLyrics}
          className="group relative size-12 shrink-0 overflow-hidden rounded-xl shadow-md"
        >
          <Artwork url={currentTrack?.artworkUrl} size={48} className="size-12 rounded-xl" />
          <span className="absolute inset-0 flex items-center justify-center bg-black/45 text-white opacity-0 transition group-hover:opacity-100">
            <ChevronUp className={`size-5 transition-transform duration-300 ${isLyricsOpen ? "rotate-180" : ""}`} />
          </span>
        </button>
        <div className="min-w-0">
          <p data-testid="player-title" className="truncate text-sm font-semibold text-fg">
            {currentTrack?.title ?? t.player.notPlaying}
          </p>
          <p className="truncate text-xs text-fg-muted">
            {currentTrack ? <ArtistLink name={currentTrack.artist} /> : t.player.selectTrackToPlay}
          </p>
        </div>
      </div>

      {/* Middle: transport and progress */}
      <div className="flex w-1/2 flex-col items-center gap-1">
        <div className="flex items-center gap-2">
          <button
            type="button"
            className={`${iconButton} ${!isStation && playbackMode !== "order" ? "text-brand hover:text-brand" : ""}`}
            disabled={isStation || !hasTrack}
            title={modeTitle}
            aria-label={modeTitle}
            onClick={props.onCyclePlaybackMode}
          >
            <ModeIcon className="size-4" />
          </button>
          <button
            type="button"
            className={iconButton}
            disabled={!hasTrack || isStation}
            title={hasTrack ? t.player.previousTrack : t.player.noTrack}
            aria-label={t.player.previousTrack}
            onClick={props.onSkipPrevious}
          >
            <SkipBack className="size-5 fill-current" />
          </button>
          <button
            type="button"
            className="bg-brand-gradient flex size-11 items-center justify-center rounded-full text-white shadow-[0_8px_24px_-8px_#dd3558] transition hover:scale-105 active:scale-95 disabled:pointer-events-none disabled:opacity-40"
            disabled={!hasTrack}
            title={!hasTrack ? t.player.noTrack : isPlaying ? t.common.pause : t.common.play}
            aria-label={isPlaying ? t.common.pause : t.common.play}
            onClick={props.onTogglePlay}
          >
            {isPlaying ? <Pause className="size-5 fill-current" /> : <Play className="ml-0.5 size-5 fill-current" />}
          </button>
          <button
            type="button"
            className={iconButton}
            disabled={!hasTrack || nextBlocked}
            title={!hasTrack ? t.player.noTrack : nextBlocked ? t.player.noNextTrack : t.player.nextTrack}
            aria-label={t.player.nextTrack}
            onClick={props.onSkipNext}
          >
            <SkipForward className="size-5 fill-current" />
          </button>
        </div>
        <ProgressRow clock={clock} total={total} canSeek={hasTrack} onSeek={props.onSeek} />
      </div>

      {/* Right: like, block, sleep timer, lyrics, queue, volume */}
      <div className="flex w-1/4 min-w-[180px] items-center justify-end gap-1">
        {onToggleLike && (
          <button
            type="button"
            className={`${iconButton} ${isLiked ? "text-rose-500 hover:text-rose-500" : ""}`}
            disabled={!hasTrack}
            title={isLiked ? t.common.unlike : t.common.like}
            aria-label={isLiked ? t.common.unlike : t.common.like}
            onClick={onToggleLike}
          >
            <Heart className={`size-4 ${isLiked ? "fill-current" : ""}`} />
          </button>
        )}
        {onToggleBlacklist && (
          <button
            type="button"
            className={`${iconButton} ${isBlacklisted ? "text-rose-500 hover:text-rose-500" : ""}`}
            disabled={!hasTrack}
            title={isBlacklisted ? t.common.unblock : t.common.block}
            aria-label={isBlacklisted ? t.common.unblock : t.common.block}
            onClick={onToggleBlacklist}
          >
            <Ban className="size-4" />
          </button>
        )}
        {props.onSleep && <SleepTimerButton clock={clock} total={total} onStop={props.onSleep} className={iconButton} />}
        <PanelToggle label={t.player.immersiveLyrics} open={isLyricsOpen} onToggle={props.onToggleLyrics}>
          <MicVocal className="size-4" />
        </PanelToggle>
        {props.onToggleQueue && (
          <PanelToggle label={t.player.playQueue} open={isQueueOpen} onToggle={props.onToggleQueue}>
            <ListMusic className="size-4" />
          </PanelToggle>
        )}
        {props.onOpenMiniPlayer && (
          <button type="button" className={iconButton} title={t.player.miniPlayer} aria-label={t.player.miniPlayer} onClick={props.onOpenMiniPlayer}>
            <PictureInPicture2 className="size-4" />
          </button>
        )}
        <button
          type="button"
          className={iconButton}
          title={volume === 0 ? t.player.unmute : t.player.mute}
          aria-label={volume === 0 ? t.player.unmute : t.player.mute}
          onClick={toggleMute}
        >
          {volume === 0 ? <VolumeX className="size-4" /> : <Volume2 className="size-4" />}
        </button>
        <div className="relative hidden w-24 items-center sm:flex">
          {volumeDragging && (
            <span className="absolute -top-8 left-1/2 -translate-x-1/2 rounded-md bg-modal px-2 py-0.5 font-mono text-[11px] text-fg shadow">
              {Math.round(volume * 100)}%
            </span>
          )}
          <input
            type="range"
            aria-label="volume"
            min={0}
            max={1}
            step={0.01}
            value={volume}
            onPointerDown={() => setVolumeDragging(true)}
            onChange={(e) => changeVolume(Number(e.currentTarget.value))}
            onPointerUp={(e) => {
              setVolumeDragging(false);
              props.onVolumeCommit(Number(e.currentTarget.value));
            }}
            onKeyDown={changeVolumeByKey}
            onWheel={changeVolumeByWheel}
            className="h-1 w-full cursor-pointer accent-[#dd3558]"
          />
        </div>
      </div>
    </div>
  );
}
