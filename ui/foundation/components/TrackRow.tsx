import { Ban, Ellipsis, Heart, Music, Play } from "lucide-react";
import type { CSSProperties, KeyboardEvent, MouseEvent, ReactNode } from "react";
import { classNames } from "../classNames";
import { useLocale } from "../i18n/useLocale";
import { ArtistLink } from "./ArtistLink";
import { resolveArtworkUrl } from "./artwork";
import { steppedStyle, triangle } from "./beat";
import { Equalizer } from "./Equalizer";
import { belowOf, contextMenuAt, isMenuKey } from "./menuOpeners";

export interface TrackRowProps {
  title: string;
  artist: string;
  /** Artwork URL template. */
  artworkUrl?: string | null;
  /** Usually the duration. */
  rightText?: string;
  /** Zero-based position; when given, the first column shows it (plus one). */
  index?: number;
  isCurrent?: boolean;
  isPlaying?: boolean;
  isLiked: boolean;
  onToggleLike: () => void;
  isBlocked?: boolean;
  /** Without it no block button is shown. */
  onToggleBlock?: () => void;
  onClick: () => void;
  onDoubleClick?: () => void;
  /**
   * Opens the row's menu at a point of the window: a right-click, the "⋯"
   * button, or the menu key and Shift+F10 on the focused row. Without it the
   * row has no menu and takes no focus.
   */
  onOpenMenu?: (at: { x: number; y: number }) => void;
  /** Position style and row index handed in by virtual lists. */
  style?: CSSProperties;
  rowIndex?: number;
}

const ARTWORK_SIZE = 40;

/** The current row's dot fades to half and back every 2 s, in steps of 0.4 s; fully lit for reduced motion. */
const currentDotPulse = steppedStyle("opacity", (beat) => (1 - 0.5 * triangle(2000, beat - (beat % 400))).toFixed(2), 0);

/** A like or block button: always shown while active, else on hover. Never counts as a click on the row. */
function RowToggle({ label, active, onToggle, children }: { label: string; active: boolean; onToggle: () => void; children: ReactNode }) {
  const stop = (event: MouseEvent) => event.stopPropagation();
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={active}
      onClick={(event) => {
        stop(event);
        onToggle();
      }}
      onDoubleClick={stop}
      className={classNames(
        "shrink-0 rounded-full p-1.5 text-fg-muted hover:text-brand",
        active ? "text-brand" : "opacity-0 group-hover:opacity-100 focus-visible:opacity-100",
      )}
    >
      {children}
    </button>
  );
}

/** One song in a list: artwork, title and artist, like and block buttons, and a right-hand text. */
export function TrackRow({
  title,
  artist,
  artworkUrl,
  rightText,
  index,
  isCurrent = false,
  isPlaying = false,
  isLiked,
  onToggleLike,
  isBlocked = false,
  onToggleBlock,
  onClick,
  onDoubleClick,
  onOpenMenu,
  style,
  rowIndex,
}: TrackRowProps) {
  const { t } = useLocale();
  const artwork = resolveArtworkUrl(artworkUrl, ARTWORK_SIZE);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (isMenuKey(event)) {
      event.preventDefault();
      onOpenMenu?.(belowOf(event.target as Element));
    } else if (event.key === "Enter" && event.target === event.currentTarget && !isBlocked) {
      onClick();
    }
  };

  return (
    <div
      data-testid="track-row"
      data-current={isCurrent || undefined}
      data-blocked={isBlocked || undefined}
      data-index={rowIndex}
      style={style}
      tabIndex={onOpenMenu ? 0 : undefined}
      onKeyDown={onOpenMenu ? onKeyDown : undefined}
      onContextMenu={onOpenMenu && contextMenuAt(onOpenMenu)}
      onClick={isBlocked ? undefined : onClick}
      onDoubleClick={isBlocked || !onDoubleClick ? undefined : onDoubleClick}
      className={classNames(
        "group flex h-14 cursor-default items-center gap-3 rounded-xl px-3 outline-none select-none focus-visible:ring-2 focus-visible:ring-brand/60",
        isCurrent ? "bg-row-active" : "hover:bg-row-hover",
        isBlocked && "opacity-40 saturate-50",
      )}
    >
      {index !== undefined && (
        <span className="w-6 shrink-0 text-center font-mono text-xs text-fg-muted tabular-nums">
          {isCurrent && isPlaying ? <Equalizer /> : index + 1}
        </span>
      )}

      <div className="relative size-10 shrink-0 overflow-hidden rounded-md bg-input">
        {artwork ? (
          <img src={artwork} alt="" className="size-full object-cover" draggable={false} />
        ) : (
          <Music className="m-auto size-full p-2.5 text-fg-muted" aria-hidden="true" />
        )}
        {!isBlocked && (
          <span className="absolute inset-0 hidden items-center justify-center bg-black/45 group-hover:flex">
            <Play className="size-4 fill-white text-white" aria-hidden="true" />
          </span>
        )}
      </div>

      <div className="min-w-0 flex-1">
        <div
          className={classNames(
            "truncate text-sm font-semibold",
            isBlocked ? "text-fg-muted line-through" : isCurrent ? "text-brand" : "text-fg",
          )}
        >
          {title}
        </div>
        <div className="truncate text-xs text-fg-secondary">
          <ArtistLink name={artist} />
        </div>
      </div>

      <RowToggle label={isLiked ? t.common.unlike : t.common.like} active={isLiked} onToggle={onToggleLike}>
        <Heart className={classNames("size-4", isLiked && "fill-current")} aria-hidden="true" />
      </RowToggle>

      {onToggleBlock && (
        <RowToggle label={isBlocked ? t.common.unblock : t.common.block} active={isBlocked} onToggle={onToggleBlock}>
          <Ban className="size-4" aria-hidden="true" />
        </RowToggle>
      )}

      {onOpenMenu && (
        <button
          type="button"
          title={t.songMenu.more}
          aria-label={t.songMenu.more}
          aria-haspopup="menu"
          onClick={(event) => {
            event.stopPropagation();
            onOpenMenu(belowOf(event.currentTarget));
          }}
          onDoubleClick={(event) => event.stopPropagation()}
          className="shrink-0 rounded-full p-1.5 text-fg-muted opacity-0 group-focus-within:opacity-100 group-hover:opacity-100 hover:text-brand focus-visible:opacity-100"
        >
          <Ellipsis className="size-4" aria-hidden="true" />
        </button>
      )}

      {rightText !== undefined && (
        <span className="min-w-12 shrink-0 text-right font-mono text-xs whitespace-nowrap text-fg-muted tabular-nums">{rightText}</span>
      )}

      {isCurrent && !isBlocked && (
        <span ref={currentDotPulse} className="motion-layer size-1.5 shrink-0 rounded-full bg-brand" data-testid="current-dot" aria-hidden="true" />
      )}
    </div>
  );
}
