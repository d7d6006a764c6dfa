import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Loader2, Music2, Play } from "lucide-react";
import { usePlaybackTime, type PlaybackClock } from "../../engine/playbackClock";
import type { Track } from "../../shared/trackTypes";
import { steppedTurn } from "../../foundation/components/beat";
import { GlowArtwork } from "../../foundation/components/GlowArtwork";
import { useLocale } from "../../foundation/i18n/useLocale";
import { formatTime } from "../common/formatTime";
import { cachedLyrics, fetchLyrics } from "./fetchLyrics";
import { inSteps } from "./steppedEase";
import { currentLineIndex, type LyricLine } from "./lrc";

export interface LyricsViewProps {
  isOpen: boolean;
  onClose: () => void;
  currentTrack: Track | null;
  /** The playback position; the view re-renders only when the current line changes. */
  clock: PlaybackClock;
  onSeek: (seconds: number) => void;
}

interface Emphasis {
  opacity: number;
  scale: number;
  shift: number;
}

// Emphasis of a line by its distance from the current one (capped at 3).
const EMPHASIS: readonly Emphasis[] = [
  { opacity: 1, scale: 1.028, shift: 2 },
  { opacity: 0.42, scale: 0.99, shift: 0 },
  { opacity: 0.22, scale: 0.98, shift: 0 },
  { opacity: 0.12, scale: 0.97, shift: 0 },
];
const FARTHEST = EMPHASIS.length - 1;

const emphasisOf = (index: number, current: number) => EMPHASIS[Math.min(FARTHEST, Math.abs(index - current))];
const transformOf = ({ shift, scale }: Pick<Emphasis, "shift" | "scale">) => `translateX(${shift}px) scale(${scale})`;

/** Writes the emphasis `progress` of the way from `from` to `to` on a line. */
function drawEmphasis(line: HTMLElement, from: Emphasis, to: Emphasis, progress: number): void {
  const mix = (a: number, b: number) => Number((a + (b - a) * progress).toFixed(3));
  line.style.opacity = String(mix(from.opacity, to.opacity));
  line.style.transform = transformOf({ scale: mix(from.scale, to.scale), shift: mix(from.shift, to.shift) });
}

const FADE_MASK = "linear-gradient(to bottom, transparent 0%, #000 22%, #000 78%, transparent 100%)";

interface Loaded {
  track: Track | null;
  lines: LyricLine[];
}

/** The current track's time-synced lyrics, following playback; a click on a line seeks there. */
export function LyricsView({ isOpen, onClose, currentTrack, clock, onSeek }: LyricsViewProps) {
  const { t } = useLocale();
  const wanted = isOpen ? currentTrack : null;
  const [loaded, setLoaded] = useState<Loaded>({ track: null, lines: [] });
  const containerRef = useRef<HTMLDivElement>(null);
  const currentRef = useRef<HTMLButtonElement>(null);

  // Lyrics found before (the song came round again) show with the song itself:
  // no loading state in between, which would cost the lyrics column two redraws.
  const cached = useMemo(() => (wanted ? cachedLyrics(wanted.id, wanted.duration) : undefined), [wanted]);

  useEffect(() => {
    if (!wanted || cached) return;
    let stale = false;
    fetchLyrics(wanted.id, wanted.title, wanted.artist, wanted.duration)
      .then((lines) => {
        if (!stale) setLoaded({ track: wanted, lines });
      })
      .catch((error: unknown) => {
        console.warn("[Lyrics load error]", error);
        if (!stale) setLoaded({ track: wanted, lines: [] });
      });
    return () => {
      stale = true;
    };
  }, [wanted, cached]);

  // Closing discards the shown lines (the cache keeps them).
  if (!isOpen && loaded.track !== null) setLoaded({ track: null, lines: [] });

  // Lines belong to the track object they were loaded for, or come from the cache;
  // a new track object shows none until its own arrive.
  const lines = useMemo(() => cached ?? (wanted && loaded.track === wanted ? loaded.lines : []), [cached, wanted, loaded]);
  const loading = wanted !== null && !cached && loaded.track !== wanted;
  const current = usePlaybackTime(clock, (seconds) => currentLineIndex(lines, seconds));

  // Centres the current line by scrolling this box alone (scrollIntoView would also
  // scroll the layout's clipped containers and shift the whole window's content).
  // New lines are placed at once, in the frame that shows them. A move to the next
  // line steps the scroll and the emphasis of the lines about it together (see
  // steppedEase.ts); the page renders each line at its final emphasis.
  const placed = useRef<{ lines: LyricLine[]; box: HTMLElement } | null>(null);
  const drawnCurrent = useRef(-1);
  const stepping = useRef<(() => boolean) | null>(null);
  useLayoutEffect(() => {
    const cutShort = stepping.current?.() ?? false;
    stepping.current = null;
    const line = currentRef.current;
    const box = containerRef.current;
    if (current < 0 || !line || !box) return;
    const rows = box.querySelectorAll<HTMLElement>("button[data-line]");
    // A change cut short left lines part of the way: they take the emphasis rendered.
    if (cutShort) rows.forEach((row, index) => drawEmphasis(row, emphasisOf(index, current), emphasisOf(index, current), 1));
    const top = line.offsetTop - (box.clientHeight - line.offsetHeight) / 2;
    const from = drawnCurrent.current;
    drawnCurrent.current = current;
    if (placed.current?.lines !== lines || placed.current.box !== box) {
      placed.current = { lines, box };
      box.scrollTop = top;
      return;
    }
    const fromTop = box.scrollTop;
    const first = Math.max(0, Math.min(from, current) - FARTHEST);
    const last = Math.min(rows.length - 1, Math.max(from, current) + FARTHEST);
    stepping.current = inSteps((progress) => {
      box.scrollTop = fromTop + (top - fromTop) * progress;
      for (let index = first; index <= last; index += 1) {
        drawEmphasis(rows[index], emphasisOf(index, from), emphasisOf(index, current), progress);
      }
    });
  }, [current, lines]);
  useEffect(() => () => void stepping.current?.(), []);

  if (!isOpen) return null;

  return (
    <div className="flex h-full w-full gap-8 px-6 pt-4 pb-28 lg:px-12">
      <aside className="hidden w-5/12 flex-col items-center justify-center gap-6 lg:flex">
        <div title={t.lyrics.clickToClose}>
          <GlowArtwork
            artworkUrl={currentTrack?.artworkUrl}
            alt={currentTrack?.title ?? ""}
            size={400}
            className="size-64! cursor-pointer transition-transform duration-500 ease-fluid hover:scale-[1.02] xl:size-72!"
            glowSpread={24}
            glowBlur={48}
            glowSaturate={1.8}
            innerClassName="rounded-3xl"
            onClick={onClose}
          />
        </div>
        <div className="max-w-full text-center">
          <h2 className="truncate text-2xl font-semibold text-fg">{currentTrack?.title ?? t.player.notPlaying}</h2>
          <p className="mt-1 truncate text-base text-fg-muted">{currentTrack?.artist ?? t.lyrics.selectTrack}</p>
        </div>
      </aside>

      <div
        ref={containerRef}
        data-testid="lyrics-scroll"
        className="relative h-full w-full overflow-y-auto [scrollbar-width:none] lg:w-7/12 [&::-webkit-scrollbar]:hidden"
        style={{ maskImage: FADE_MASK, WebkitMaskImage: FADE_MASK }}
      >
        {loading ? (
          <div className="flex h-full flex-col items-center justify-center gap-3 text-fg-muted">
            <Loader2 ref={steppedTurn} className="size-7 text-brand" />
            <span className="text-sm">{t.lyrics.loading}</span>
          </div>
        ) : lines.length === 0 ? (
          <div className="flex h-full flex-col items-center justify-center gap-3 text-center text-fg-muted">
            <Music2 className="size-10 opacity-60" />
            <p className="text-lg font-semibold text-fg-secondary">{t.lyrics.noLyrics}</p>
            <p className="text-sm">{t.lyrics.noLyricsDesc}</p>
          </div>
        ) : (
          <ol className="py-[32vh]">
            {lines.map((line, index) => {
              const emphasis = emphasisOf(index, current);
              const isCurrent = index === current;
              return (
                <li key={`${line.time}-${index}`}>
                  <button
                    type="button"
                    ref={isCurrent ? currentRef : undefined}
                    data-line
                    data-current={isCurrent || undefined}
                    onClick={() => onSeek(line.time)}
                    className="group flex w-full origin-left items-center gap-3 rounded-xl px-3 py-3 text-left text-2xl leading-snug font-bold text-fg hover:opacity-85! xl:text-3xl"
                    style={{ opacity: emphasis.opacity, transform: transformOf(emphasis) }}
                  >
                    <span className="min-w-0 flex-1">{line.text}</span>
                    <span className="flex shrink-0 items-center gap-1 font-mono text-xs font-normal text-fg-muted opacity-0 transition-opacity group-hover:opacity-100">
                      <Play className="size-3" />
                      {formatTime(line.time)}
                    </span>
                  </button>
                </li>
              );
            })}
          </ol>
        )}
      </div>
    </div>
  );
}
