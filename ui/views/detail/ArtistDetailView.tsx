import { useEffect, useEffectEvent, useRef, useState, type UIEvent } from "react";
import { Loader2, Play, Shuffle, UserRound } from "lucide-react";
import type { AlbumSummary, ArtistSongsPage } from "../../data/catalogTypes";
import type { Track } from "../../shared/trackTypes";
import { useSongBlacklist, useSongLike } from "../../data/songLists";
import { useLocale } from "../../foundation/i18n/useLocale";
import { countText } from "../common/countText";
import { errorText } from "../common/errorText";
import { AlbumGrid } from "../common/AlbumCard";
import { EmptyState, LoadFailed, SectionHeading, ViewScroll } from "../common/layout";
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
  /** Whether back returns to the search results (its button says so); true when absent. */
  fromSearch?: boolean;
  onBack: () => void;
  /** Plays the loaded songs from `startIndex`; their tracks let the queue list them at once. */
  onPlayQueue: (songIds: string[], startIndex: number, tracks: Track[]) => void;
  /** Plays the loaded songs in shuffle mode from `startIndex`. */
  onShuffle: (songIds: string[], startIndex: number, tracks: Track[]) => void;
  fetchArtistSongs: (artistId: string, offset: number, limit: number) => Promise<ArtistSongsPage>;
  fetchArtistAlbums: (artistId: string) => Promise<AlbumSummary[]>;
  onSelectAlbum: (albumId: string) => void;
  onPlayAlbum: (albumId: string) => void;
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

interface Albums {
  artistId: string;
  list: AlbumSummary[];
  error: string | null;
}

/** The artist's albums, asked for again when the artist changes. */
function useArtistAlbums(artistId: string, fetchArtistAlbums: ArtistDetailViewProps["fetchArtistAlbums"]): Albums | null {
  const [albums, setAlbums] = useState<Albums | null>(null);
  const load = useEffectEvent(() => {
    fetchArtistAlbums(artistId)
      .then((list) => setAlbums({ artistId, list, error: null }))
      .catch((error: unknown) => {
        console.error("[ArtistDetailView albums error]", error);
        setAlbums({ artistId, list: [], error: errorText(error) });
      });
  });
  useEffect(() => load(), [artistId]);
  return albums?.artistId === artistId ? albums : null;
}

/**
 * An artist's top songs, 25 at a time, with further pages loaded as the user
 * scrolls, and the artist's albums above them.
 */
export function ArtistDetailView(props: ArtistDetailViewProps) {
  const { artistId, genreNames = [], currentTrackId, isPlaying } = props;
  const { t } = useLocale();
  const likes = useSongLike();
  const blocks = useSongBlacklist();
  const [attempt, setAttempt] = useState(0);
  const [pages, setPages] = useState<Pages | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  const loadingMoreRef = useRef(false);
  const albums = useArtistAlbums(artistId, props.fetchArtistAlbums);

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
  const shuffle = () => props.onShuffle(ids, Math.floor(Math.random() * tracks.length), tracks);

  return (
    <ViewScroll testId="artist-detail-view" onScroll={onScroll}>
      <DetailHeader
        backLabel={props.fromSearch === false ? t.common.back : t.artist.backToSearch}
        onBack={props.onBack}
        artwork={<DetailArtwork url={props.artworkUrl} alt={props.artistName} round />}
        kind={genreNames[0] ?? t.artist.verifiedArtist}
        title={props.artistName}
      >
        <p className="mt-3 font-mono text-xs text-fg-muted">
          {t.artist.sortByPopularityPrefix} {tracks.length} {t.artist.sortByPopularitySuffix}
        </p>
        <div className="mt-5 flex flex-wrap gap-3">
          <button
            type="button"
            disabled={tracks.length === 0}
            onClick={() => playFrom(0)}
            className="bg-brand-gradient inline-flex items-center gap-2 rounded-full px-5 py-2.5 text-sm font-semibold text-white shadow-[0_10px_28px_-12px_#dd3558] transition hover:brightness-110 disabled:opacity-50"
          >
            <Play className="size-4 fill-current" />
            {t.common.playAll}
          </button>
          <button
            type="button"
            disabled={tracks.length === 0}
            onClick={shuffle}
            className="glass-pill inline-flex items-center gap-2 rounded-full border border-divider px-5 py-2.5 text-sm font-semibold text-fg transition hover:text-brand disabled:opacity-50"
          >
            <Shuffle className="size-4" />
            {t.common.shufflePlay}
          </button>
        </div>
      </DetailHeader>

      {albums && (albums.list.length > 0 || albums.error) && (
        <section data-testid="artist-albums" className="mb-10">
          <SectionHeading>{t.artist.albums}</SectionHeading>
          {albums.error ? (
            <p className="text-sm text-fg-muted">
              {t.artist.albumsFailed}: {albums.error}
            </p>
          ) : (
            <AlbumGrid albums={albums.list} onOpen={props.onSelectAlbum} onPlay={props.onPlayAlbum} />
          )}
        </section>
      )}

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
                {countText(t.artist.allLoadedPrefix, tracks.length, t.artist.allLoadedSuffix)}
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
