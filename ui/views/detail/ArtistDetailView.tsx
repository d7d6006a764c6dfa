import { useEffect, useEffectEvent, useRef, useState, type UIEvent } from "react";
import { Loader2, Play, UserRound } from "lucide-react";
import type { ArtistSongsPage } from "../../data/catalogTypes";
import type { Track } from "../../shared/trackTypes";
import { useSongBlacklist, useSongLike } from "../../data/songLists";
import { useLocale } from "../../foundation/i18n/useLocale";
import { errorText } from "../common/errorText";
import { EmptyState, LoadFailed, ViewScroll } from "../common/layout";
import { SongRow } from "../common/SongRow";
import { Spinner } from "../common/Spinner";
import { formatTime } from "../common/formatTime";
import { DetailArtwork, DetailHeader } from "./DetailHeader";
import { TrackListHeader } from "./TrackListHeader";

export const ARTIST_PAGE_SIZE = 25;
/** Further songs load when the end of the list is this close to the bottom of the view. */
export const LOAD_MORE_DISTANCE_PX = 80;

export interface ArtistDetailViewProps {
  artistId: string;
  artistName: string;
  artworkUrl?: string;
  genreNames?: string[];
  onBack: () => void;
  /** Plays the loaded songs from `startIndex`; their tracks let the queue list them at once. */
  onPlayQueue: (songIds: string[], startIndex: number, tracks: Track[]) => void;
  fetchArtistSongs: (artistId: string, offset: number, limit: number) => Promise<ArtistSongsPage>;
  currentTrackId: string | null;
  isPlaying: boolean;
}

interface Pages {
  artistId: string;
  attempt: number;
  tracks: Track[];
  hasMore: boolean;
  nextOffset: number;
  error: string | null;
}

/** An artist's top songs, 25 at a time, with further pages loaded as the user scrolls. */
export function ArtistDetailView(props: ArtistDetailViewProps) {
  const { artistId, genreNames = [], currentTrackId, isPlaying } = props;
  const { t } = useLocale();
  const likes = useSongLike();
  const blocks = useSongBlacklist();
  const [attempt, setAttempt] = useState(0);
  const [pages, setPages] = useState<Pages | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  const loadingMoreRef = useRef(false);

  const loadFirst = useEffectEvent((forAttempt: number) => {
    const base = { artistId, attempt: forAttempt };
    props
      .fetchArtistSongs(artistId, 0, ARTIST_PAGE_SIZE)
      .then((page) => setPages({ ...base, ...page, error: null }))
      .catch((error: unknown) => setPages({ ...base, tracks: [], hasMore: false, nextOffset: 0, error: errorText(error) }));
  });

  useEffect(() => loadFirst(attempt), [artistId, attempt]);

  const loading = !pages || pages.artistId !== artistId || pages.attempt !== attempt;
  const tracks = loading ? [] : pages.tracks;

  const loadMore = async () => {
    if (loading || !pages.hasMore || loadingMoreRef.current) return;
    loadingMoreRef.current = true;
    setLoadingMore(true);
    try {
      const page = await props.fetchArtistSongs(artistId, pages.nextOffset, ARTIST_PAGE_SIZE);
      setPages((current) =>
        current && current.artistId === artistId
          ? { ...current, tracks: [...current.tracks, ...page.tracks], hasMore: page.hasMore, nextOffset: page.nextOffset }
          : current,
      );
    } catch (error) {
      console.error("[ArtistDetailView loadMore error]", error);
    } finally {
      loadingMoreRef.current = false;
      setLoadingMore(false);
    }
  };

  const onScroll = (e: UIEvent<HTMLDivElement>) => {
    const el = e.currentTarget;
    if (el.scrollHeight - el.scrollTop - el.clientHeight <= LOAD_MORE_DISTANCE_PX) void loadMore();
  };

  const ids = tracks.map((track) => track.id);
  const playFrom = (index: number) => props.onPlayQueue(ids, index, tracks);

  return (
    <ViewScroll testId="artist-detail-view" onScroll={onScroll}>
      <DetailHeader
        backLabel={t.artist.backToSearch}
        onBack={props.onBack}
        artwork={<DetailArtwork url={props.artworkUrl} alt={props.artistName} round />}
        kind={genreNames[0] ?? t.artist.verifiedArtist}
        title={props.artistName}
      >
        <p className="mt-3 font-mono text-xs text-fg-muted">
          {t.artist.sortByPopularityPrefix} {tracks.length} {t.artist.sortByPopularitySuffix}
        </p>
        <div className="mt-5">
          <button
            type="button"
            disabled={tracks.length === 0}
            onClick={() => playFrom(0)}
            className="bg-brand-gradient inline-flex items-center gap-2 rounded-full px-5 py-2.5 text-sm font-semibold text-white shadow-[0_10px_28px_-12px_#dd3558] transition hover:brightness-110 disabled:opacity-50"
          >
            <Play className="size-4 fill-current" />
            {t.common.playAll}
          </button>
        </div>
      </DetailHeader>

      {loading ? (
        <Spinner text={t.artist.loadingSongs} />
      ) : tracks.length > 0 ? (
        <>
          <TrackListHeader />
          <div className="space-y-0.5">
            {tracks.map((track, index) => (
              <SongRow
                key={`${track.id}-${index}`}
                song={track}
                index={index}
                rightText={formatTime(track.duration)}
                isCurrent={track.id === currentTrackId}
                isPlaying={isPlaying}
                likes={likes}
                blocks={blocks}
                onClick={() => playFrom(index)}
              />
            ))}
          </div>
          {loadingMore ? (
            <div className="flex items-center justify-center gap-2 py-6 text-sm text-fg-muted">
              <Loader2 className="size-4 animate-spin text-brand" />
              {t.artist.loadingMore}
            </div>
          ) : (
            !pages.hasMore && (
              <p data-testid="artist-all-loaded" className="py-6 text-center text-xs text-fg-muted">
                {t.artist.allLoadedPrefix} {tracks.length} {t.artist.allLoadedSuffix}
              </p>
            )
          )}
        </>
      ) : pages.error ? (
        <LoadFailed message={`${t.artist.loadFailed}: ${pages.error}`} onRetry={() => setAttempt((n) => n + 1)} />
      ) : (
        <EmptyState icon={<UserRound className="size-10" />} title={t.artist.noSongs} />
      )}
    </ViewScroll>
  );
}
