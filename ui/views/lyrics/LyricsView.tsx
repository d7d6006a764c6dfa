import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { Languages, Loader2, Music2, Play, Undo2 } from "lucide-react";
import { usePlaybackTime, type PlaybackClock } from "../../engine/playbackClock";
import type { Track } from "../../shared/trackTypes";
import { steppedTurn } from "../../foundation/components/beat";
import { AppPreferences } from "../../foundation/appPreferences";
import { preferenceStore } from "../../foundation/preferenceStore";
import { GlowArtwork } from "../../foundation/components/GlowArtwork";
import { useLocale } from "../../foundation/i18n/useLocale";
import { formatTime } from "../common/formatTime";
import { cachedLyrics, cachedTranslation, fetchLyrics, fetchTranslation } from "./fetchLyrics";
import { emphasisOf, transformOf } from "./lineEmphasis";
import { currentLineIndex, type LyricLine } from "./lrc";
import { withTranslations, type ShownLine } from "./translation";
import { useCentredLine } from "./useCentredLine";

export interface LyricsViewProps {
  isOpen: boolean;
  onClose: () => void;
  currentTrack: Track | null;
  /** The playback position; the view re-renders only when the current line changes. */
  clock: PlaybackClock;
  onSeek: (seconds: number) => void;
}

/** How long the lines stay where a wheel or touch scroll put them before the view follows playback again. */
const BROWSE_HOLD_MS = 6000;

const FADE_MASK = "linear-gradient(to bottom, transparent 0%, #000 22%, #000 78%, transparent 100%)";

const NO_LINES: LyricLine[] = [];

// The translation toggle follows the stored preference, also once the store file has been read.
const subscribeToPreferences = (listener: () => void) => preferenceStore.subscribe(listener);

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
  const lyricLines = useMemo(() => cached ?? (wanted && loaded.track === wanted ? loaded.lines : []), [cached, wanted, loaded]);
  const loading = wanted !== null && !cached && loaded.track !== wanted;

  // The translation is asked for once the song has lyrics, and shown under them while the toggle is on.
  const showTranslation = useSyncExternalStore(subscribeToPreferences, AppPreferences.isLyricsTranslationShown);
  const [translated, setTranslated] = useState<Loaded>({ track: null, lines: [] });
  const hasLyrics = lyricLines.length > 0;
  const cachedTranslated = useMemo(() => (wanted ? cachedTranslation(wanted.id, wanted.duration) : undefined), [wanted]);
  useEffect(() => {
    if (!wanted || !hasLyrics || cachedTranslated) return;
    let stale = false;
    fetchTranslation(wanted.id, wanted.title, wanted.artist, wanted.duration)
      .then((lines) => {
        if (!stale) setTranslated({ track: wanted, lines });
      })
      .catch((error: unknown) => console.warn("[Lyrics translation load error]", error));
    return () => {
      stale = true;
    };
  }, [wanted, hasLyrics, cachedTranslated]);
  const translationLines = useMemo(
    () => cachedTranslated ?? (wanted && translated.track === wanted ? translated.lines : NO_LINES),
    [cachedTranslated, wanted, translated],
  );
  const hasTranslation = hasLyrics && translationLines.length > 0;
  const lines = useMemo<ShownLine[]>(
    () => (showTranslation && hasTranslation ? withTranslations(lyricLines, translationLines) : lyricLines),
    [showTranslation, hasTranslation, lyricLines, translationLines],
  );
  const toggleTranslation = () =>
    AppPreferences.setLyricsTranslationShown(!showTranslation).catch((error: unknown) =>
      console.warn("[Lyrics translation preference]", error),
    );

  const current = usePlaybackTime(clock, (seconds) => currentLineIndex(lines, seconds));

  // A wheel or touch scroll lets the user read ahead or back: the view holds
  // still, offers the way back, and follows playback again after a rest.
  const [browsing, setBrowsing] = useState(false);
  const browseTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const stopBrowsing = () => {
    clearTimeout(browseTimer.current);
    setBrowsing(false);
  };
  const browse = () => {
    clearTimeout(browseTimer.current);
    browseTimer.current = setTimeout(() => setBrowsing(false), BROWSE_HOLD_MS);
    setBrowsing(true);
  };
  useEffect(() => () => clearTimeout(browseTimer.current), []);

  useCentredLine(containerRef, currentRef, current, lines, browsing);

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

      <div className="relative h-full w-full lg:w-7/12">
        <div
          ref={containerRef}
          data-testid="lyrics-scroll"
          className="relative h-full w-full overflow-y-auto [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
          style={{ maskImage: FADE_MASK, WebkitMaskImage: FADE_MASK }}
          onWheel={browse}
          onTouchMove={browse}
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
            // Room on the right: the current line grows from its left edge, and its time must not be cut off.
            <ol className="py-[32vh] pr-20">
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
                      <span className="min-w-0 flex-1">
                        <span className="block">{line.text}</span>
                        {line.translation && (
                          <span data-translation className="mt-1 block text-base font-medium text-fg-secondary xl:text-lg">
                            {line.translation}
                          </span>
                        )}
                      </span>
                      <span className="flex shrink-0 items-center gap-1 font-mono text-xs font-normal whitespace-nowrap text-fg-muted opacity-0 transition-opacity group-hover:opacity-100">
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
        {hasTranslation && (
          <button
            type="button"
            onClick={toggleTranslation}
            aria-pressed={showTranslation}
            title={showTranslation ? t.lyrics.hideTranslation : t.lyrics.showTranslation}
            aria-label={showTranslation ? t.lyrics.hideTranslation : t.lyrics.showTranslation}
            className={`glass-pill absolute top-2 right-2 flex items-center gap-2 rounded-full px-3 py-1.5 text-sm font-medium ${
              showTranslation ? "text-brand" : "text-fg-secondary"
            }`}
          >
            <Languages className="size-4" />
            {showTranslation ? t.lyrics.hideTranslation : t.lyrics.showTranslation}
          </button>
        )}
        {browsing && lines.length > 0 && (
          <button
            type="button"
            onClick={stopBrowsing}
            className="glass-pill absolute inset-x-0 bottom-2 mx-auto flex w-fit items-center gap-2 rounded-full px-4 py-2 text-sm font-medium text-fg"
          >
            <Undo2 className="size-4" />
            {t.lyrics.backToCurrent}
          </button>
        )}
      </div>
    </div>
  );
}
