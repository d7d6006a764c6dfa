import { ListMusic, Play, Radio, Repeat1, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { dropTarget, useRowDrag } from "./useRowDrag";
import type { PlaybackMode, Track } from "../../shared/trackTypes";
import type { QueueDisplaySlices } from "../../engine/types";
import { Equalizer } from "../../foundation/components/Equalizer";
import { useLocale } from "../../foundation/i18n/useLocale";
import { Artwork } from "../common/Artwork";
import { countText } from "../common/countText";
import { formatTime } from "../common/formatTime";

export interface QueuePanelProps {
  isOpen: boolean;
  onClose: () => void;
  currentTrack: Track | null;
  isPlaying: boolean;
  isStation?: boolean;
  playbackMode?: PlaybackMode;
  /** The session queue as it is shown (the playback session's display slices). */
  slices: QueueDisplaySlices;
  onChangeToIndex: (position: number) => void;
  onRemoveItem?: (position: number) => void;
  /** Moves an upcoming song (session positions): a drag, or Alt+Up/Down on its row. */
  onMoveItem?: (from: number, to: number) => void;
  onClearQueue?: () => void;
}

/** The drop indicator: a line in the gap a dragged row would drop into. */
function DropLine({ at }: { at: "top" | "bottom" }) {
  return (
    <span
      data-testid="queue-drop-line"
      aria-hidden="true"
      className={`pointer-events-none absolute inset-x-2 z-10 h-0.5 rounded-full bg-brand ${at === "top" ? "-top-px" : "-bottom-px"}`}
    />
  );
}

/** Keys that stay with a song while it moves (a song listed twice counts its copies). */
function rowKeys(tracks: readonly Track[]): string[] {
  const seen = new Map<string, number>();
  return tracks.map((track) => {
    const n = (seen.get(track.id) ?? 0) + 1;
    seen.set(track.id, n);
    return `${track.id}#${n}`;
  });
}

function Section({ label, children }: { label: React.ReactNode; children: React.ReactNode }) {
  return (
    <section className="space-y-2">
      <div className="flex items-center justify-between px-1 text-[11px] font-semibold tracking-wider text-fg-muted uppercase">
        {label}
      </div>
      {children}
    </section>
  );
}

function Box({ icon, text }: { icon?: React.ReactNode; text: string }) {
  return (
    <div className="flex items-center justify-center gap-2 rounded-2xl border border-dashed border-divider px-4 py-6 text-sm text-fg-muted">
      {icon}
      {text}
    </div>
  );
}

/**
 * What plays now and next; a click jumps there, the remove button takes a
 * song out, and a drag or Alt+Up/Down moves an upcoming song.
 */
export function QueuePanel(props: QueuePanelProps) {
  const { isOpen, currentTrack, isPlaying, isStation = false, playbackMode = "order", slices } = props;
  const { t } = useLocale();
  // After a removal the next row slides under the pointer: its remove button waits until the pointer leaves it.
  const [quietPosition, setQuietPosition] = useState<number | null>(null);
  const { upcoming, totalCount, currentIndex } = slices;
  const drag = useRowDrag((from, to) => props.onMoveItem?.(currentIndex + 1 + from, currentIndex + 1 + to));
  // A row moved with the keyboard keeps the focus at its new place.
  const list = useRef<HTMLUListElement>(null);
  const focusAfterMove = useRef<number | null>(null);
  useEffect(() => {
    if (focusAfterMove.current === null) return;
    list.current?.querySelector<HTMLElement>(`[data-queue-position="${focusAfterMove.current}"]`)?.focus();
    focusAfterMove.current = null;
  }, [slices]);
  if (!isOpen) return null;

  const modeName =
    playbackMode === "shuffle"
      ? t.player.modeShuffle
      : playbackMode === "repeat-one"
        ? t.player.modeRepeatOne
        : t.player.modeOrder;
  const subtitle = isStation
    ? t.queue.stationMode
    : totalCount === 0
      ? t.queue.emptyQueue
      : playbackMode === "repeat-one"
        ? t.queue.repeatOne
        : `${countText(t.queue.songsCountPrefix, totalCount, t.queue.songsCountSuffix)} · ${modeName}`;
  const repeatingOne = playbackMode === "repeat-one" && currentTrack !== null;
  const canClear = !isStation && playbackMode !== "repeat-one" && upcoming.length > 0 && props.onClearQueue;
  const canRemove = !isStation && props.onRemoveItem;
  const canMove = !isStation && props.onMoveItem !== undefined && upcoming.length > 1;
  const keys = rowKeys(upcoming);
  const dragging = drag.dragging;
  const dropGap = dragging && dropTarget(dragging.from, dragging.gap) !== null ? dragging.gap : null;

  return (
    <aside
      data-testid="queue-panel"
      className="glass-island pointer-events-auto flex max-h-[min(560px,calc(100vh-190px))] w-[360px] flex-col overflow-hidden rounded-3xl select-none border border-divider shadow-[0_30px_80px_-30px_rgba(0,0,0,0.55)]"
    >
      <header className="flex items-center gap-3 border-b border-divider px-5 py-4">
        <span className="bg-brand-gradient flex size-9 items-center justify-center rounded-xl text-white">
          <ListMusic className="size-4" />
        </span>
        <div className="min-w-0 flex-1">
          <h2 className="text-sm font-semibold text-fg">{t.queue.title}</h2>
          <p data-testid="queue-subtitle" className="truncate text-xs text-fg-muted">
            {subtitle}
          </p>
        </div>
        <button
          type="button"
          onClick={props.onClose}
          title={t.queue.close}
          aria-label={t.queue.close}
          className="flex size-8 items-center justify-center rounded-full text-fg-muted transition hover:bg-row-hover hover:text-fg"
        >
          <X className="size-4" />
        </button>
      </header>

      <div className="flex-1 space-y-5 overflow-y-auto px-4 py-4">
        <Section label={t.queue.nowPlaying}>
          {currentTrack ? (
            <div className="bg-row-active flex items-center gap-3 rounded-2xl px-3 py-2.5">
              <div className="relative size-12 shrink-0 overflow-hidden rounded-lg">
                <Artwork url={currentTrack.artworkUrl} size={48} className="size-12" />
                {isPlaying && (
                  <span className="absolute inset-0 flex items-center justify-center bg-black/40 text-white">
                    <Equalizer />
                  </span>
                )}
              </div>
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-semibold text-brand">{currentTrack.title}</p>
                <p className="truncate text-xs text-fg-muted">{currentTrack.artist}</p>
              </div>
              <span className="font-mono text-xs text-fg-muted tabular-nums">{formatTime(currentTrack.duration)}</span>
            </div>
          ) : (
            <Box text={t.queue.noCurrentTrack} />
          )}
        </Section>

        <Section
          label={
            <>
              <span>
                {t.queue.upNext}
                {upcoming.length > 0 ? ` (${upcoming.length})` : ""}
              </span>
              {canClear && (
                <button
                  type="button"
                  onClick={props.onClearQueue}
                  className="rounded-md px-2 py-0.5 tracking-normal normal-case transition hover:bg-row-hover hover:text-brand"
                >
                  {t.queue.clear}
                </button>
              )}
            </>
          }
        >
          {repeatingOne ? (
            <div title={t.queue.repeatOne} className="flex items-center gap-3 rounded-2xl px-3 py-2">
              <Artwork url={currentTrack.artworkUrl} size={36} className="size-9 shrink-0 rounded-md" />
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm text-fg">{currentTrack.title}</p>
                <p className="truncate text-xs text-fg-muted">{currentTrack.artist}</p>
              </div>
              <Repeat1 className="size-4 text-brand" />
              <span className="font-mono text-xs text-fg-muted tabular-nums">{formatTime(currentTrack.duration)}</span>
            </div>
          ) : upcoming.length > 0 ? (
            <ul ref={list} data-testid="queue-upcoming" className="space-y-0.5">
              {upcoming.map((track, i) => {
                const position = currentIndex + 1 + i;
                const removable = canRemove && quietPosition !== position;
                return (
                  <li
                    key={keys[i]}
                    data-drag-row
                    data-dragging={drag.dragging?.from === i || undefined}
                    onPointerLeave={() => setQuietPosition(null)}
                    {...(canMove ? drag.rowHandlers(i) : {})}
                    className={`relative ${drag.dragging?.from === i ? "opacity-50" : ""}`}
                  >
                    {dropGap === i && <DropLine at="top" />}
                    {dropGap === upcoming.length && i === upcoming.length - 1 && <DropLine at="bottom" />}
                    <div
                      role="button"
                      tabIndex={0}
                      data-queue-position={position}
                      aria-keyshortcuts={canMove ? "Alt+ArrowUp Alt+ArrowDown" : undefined}
                      onClick={() => props.onChangeToIndex(position)}
                      onKeyDown={(e) => {
                        if (e.key === "Enter") props.onChangeToIndex(position);
                        const step = e.altKey && canMove ? { ArrowUp: -1, ArrowDown: 1 }[e.key] : undefined;
                        if (step === undefined) return;
                        e.preventDefault();
                        if (i + step < 0 || i + step >= upcoming.length) return;
                        focusAfterMove.current = position + step;
                        props.onMoveItem?.(position, position + step);
                      }}
                      className={`group flex items-center gap-3 rounded-xl px-3 py-2 transition hover:bg-row-hover ${
                        drag.dragging ? "cursor-grabbing" : "cursor-pointer"
                      }`}
                    >
                      <div className="relative size-9 shrink-0 overflow-hidden rounded-md">
                        <Artwork url={track.artworkUrl} size={36} className="size-9" />
                        <span className="absolute inset-0 flex items-center justify-center bg-black/45 text-white opacity-0 transition group-hover:opacity-100">
                          <Play className="size-3.5 fill-current" />
                        </span>
                      </div>
                      <div className="min-w-0 flex-1">
                        <p className="truncate text-sm text-fg">{track.title}</p>
                        <p className="truncate text-xs text-fg-muted">{track.artist}</p>
                      </div>
                      <span
                        className={`font-mono text-xs text-fg-muted tabular-nums ${removable ? "group-hover:hidden" : ""}`}
                      >
                        {formatTime(track.duration)}
                      </span>
                      {removable && (
                        <button
                          type="button"
                          title={t.queue.removeFromQueue}
                          aria-label={t.queue.removeFromQueue}
                          onClick={(e) => {
                            e.stopPropagation();
                            setQuietPosition(position);
                            props.onRemoveItem?.(position);
                          }}
                          className="hidden size-7 items-center justify-center rounded-full text-fg-muted transition group-hover:flex hover:bg-brand-soft hover:text-brand"
                        >
                          <X className="size-4" />
                        </button>
                      )}
                    </div>
                  </li>
                );
              })}
            </ul>
          ) : isStation ? (
            <Box icon={<Radio className="size-4" />} text={t.queue.listeningToStation} />
          ) : (
            <Box text={t.queue.noMoreTracks} />
          )}
        </Section>
      </div>
    </aside>
  );
}
