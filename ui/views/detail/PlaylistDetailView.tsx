import { useEffect, useEffectEvent, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { ListEnd, ListStart, Music2, Play, Shuffle } from "lucide-react";
import type { PlaylistDetails } from "../../data/catalogTypes";
import { subscribePlaylistChanges } from "../../data/libraryPlaylistEdits";
import type { Track } from "../../shared/trackTypes";
import { useSongBlacklist, useSongLike } from "../../data/songLists";
import { ArtistLink } from "../../foundation/components/ArtistLink";
import { useLocale } from "../../foundation/i18n/useLocale";
import { countText } from "../common/countText";
import { EmptyState, ViewScroll } from "../common/layout";
import { SongRow, type SongLikes } from "../common/SongRow";
import { useSongActions } from "../common/songActions";
import { Spinner } from "../common/Spinner";
import { formatTime } from "../common/formatTime";
import { DetailArtwork, DetailHeader } from "./DetailHeader";
import { formatTotalDuration } from "./totalDuration";
import { TrackListHeader } from "./TrackListHeader";

export const ROW_ESTIMATE_PX = 56;
export const ROW_OVERSCAN = 8;

export interface PlaylistDetailViewProps {
  /** The playlist id, or the album id for an album. */
  playlistId: string;
  isLibrary?: boolean;
  isAlbum?: boolean;
  isFavorites?: boolean;
  onBack: () => void;
  onPlayPlaylist: (playlistId: string, isLibrary: boolean, startIndex: number | undefined, shuffle: boolean, tracks: Track[]) => void;
  onPlayAlbum: (albumId: string, startIndex: number, tracks: Track[]) => void;
  fetchDetails: (id: string, isLibrary: boolean) => Promise<PlaylistDetails>;
  getCachedPlaylist?: (id: string) => Promise<PlaylistDetails | null>;
  fetchFullPlaylist?: (id: string, isLibrary: boolean) => Promise<PlaylistDetails>;
  revalidatePlaylist?: (id: string, isLibrary: boolean, lastModifiedDate: string) => Promise<PlaylistDetails | null>;
  currentTrackId: string | null;
  isPlaying: boolean;
}

interface Shown {
  /** The id and library flag these details belong to. */
  key: string;
  details: PlaylistDetails | null;
}

const primaryButton =
  "bg-brand-gradient inline-flex items-center gap-2 rounded-full px-5 py-2.5 text-sm font-semibold text-white shadow-[0_10px_28px_-12px_#dd3558] transition hover:brightness-110 active:scale-[0.98] disabled:opacity-50";
const secondaryButton =
  "glass-pill inline-flex items-center gap-2 rounded-full border border-divider px-5 py-2.5 text-sm font-semibold text-fg transition hover:border-brand-border disabled:opacity-50";

/**
 * An album or playlist with its songs. A playlist complete in the local store is
 * shown from there at once and checked against the service in the background;
 * otherwise it is fetched in full. Only the visible rows are rendered.
 */
export function PlaylistDetailView(props: PlaylistDetailViewProps) {
  const { playlistId, isLibrary = false, isAlbum = false, isFavorites = false, currentTrackId, isPlaying } = props;
  const { t } = useLocale();
  const songActions = useSongActions();
  const like = useSongLike();
  const blocks = useSongBlacklist();
  const key = `${playlistId}|${isLibrary}`;
  const [shown, setShown] = useState<Shown>({ key: "", details: null });
  // Songs added to this playlist while it is shown (from its own rows' menu, say) load it again.
  const [revision, setRevision] = useState(0);
  useEffect(
    () =>
      subscribePlaylistChanges((changed) => {
        if (changed === playlistId) setRevision((n) => n + 1);
      }),
    [playlistId],
  );
  const scrollRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [listOffset, setListOffset] = useState(0);

  const load = useEffectEvent(async (isLive: () => boolean) => {
    const show = (details: PlaylistDetails | null) => {
      if (!isLive()) return;
      if (details && isFavorites) like.seedLikedIds(details.tracks.map((track) => track.id));
      setShown({ key, details });
    };
    const cached = props.getCachedPlaylist ? await props.getCachedPlaylist(playlistId).catch(() => null) : null;
    if (cached) {
      show(cached);
      if (props.revalidatePlaylist && cached.lastModifiedDate) {
        props
          .revalidatePlaylist(playlistId, isLibrary, cached.lastModifiedDate)
          .then((fresh) => {
            if (fresh) show(fresh);
          })
          .catch((error: unknown) => console.error("[PlaylistDetailView 后台核验异常]", error));
      }
      return;
    }
    try {
      show(
        props.fetchFullPlaylist
          ? await props.fetchFullPlaylist(playlistId, isLibrary)
          : await props.fetchDetails(playlistId, isLibrary),
      );
    } catch (error) {
      console.error("[PlaylistDetailView load error]", error);
      show(null);
    }
  });

  useEffect(() => {
    let live = true;
    void load(() => live);
    return () => {
      live = false;
    };
  }, [key, revision, props.fetchDetails, props.getCachedPlaylist, props.fetchFullPlaylist, props.revalidatePlaylist]);

  const loading = shown.key !== key;
  const details = loading ? null : shown.details;
  const tracks = useMemo(() => {
    const all = details?.tracks ?? [];
    return isFavorites ? all.filter((track) => like.isSongLiked(track.id)) : all;
  }, [details, isFavorites, like]);

  // In the favourites playlist a successful un-like takes the row out for good (until reloaded).
  const likes: SongLikes = useMemo(
    () => ({
      isSongLiked: like.isSongLiked,
      toggleSongLike: async (id, song) => {
        const wasLiked = like.isSongLiked(id);
        await like.toggleSongLike(id, song);
        if (!isFavorites || !wasLiked) return;
        setShown((current) =>
          current.details
            ? { ...current, details: { ...current.details, tracks: current.details.tracks.filter((track) => track.id !== id) } }
            : current,
        );
      },
    }),
    [like, isFavorites],
  );

  useLayoutEffect(() => {
    if (listRef.current) setListOffset(listRef.current.offsetTop);
  }, [details, t]);

  const virtualizer = useVirtualizer({
    count: tracks.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_ESTIMATE_PX,
    overscan: ROW_OVERSCAN,
    scrollMargin: listOffset,
  });

  const play = (startIndex: number | undefined, shuffle: boolean) => {
    if (isAlbum) props.onPlayAlbum(playlistId, startIndex ?? 0, tracks);
    else props.onPlayPlaylist(playlistId, isLibrary, startIndex, shuffle, tracks);
  };

  if (loading) {
    return (
      <ViewScroll testId="playlist-detail-view">
        <Spinner text={t.detail.loading} className="py-40" />
      </ViewScroll>
    );
  }
  if (!details) {
    return (
      <ViewScroll testId="playlist-detail-view">
        <EmptyState icon={<Music2 className="size-10" />} title={t.detail.loadFailed}>
          <button type="button" onClick={props.onBack} className={`${secondaryButton} mt-2`}>
            {t.detail.backToPrevious}
          </button>
        </EmptyState>
      </ViewScroll>
    );
  }

  const kind = isAlbum ? t.detail.officialAlbum : isLibrary ? t.detail.libraryPlaylist : t.detail.curatedPlaylist;
  const count = isFavorites ? tracks.length : details.totalTrackCount;
  const total = formatTotalDuration(
    details.tracks.map((track) => track.duration),
    t.detail,
  );

  return (
    <ViewScroll ref={scrollRef} testId="playlist-detail-view">
      <DetailHeader
        backLabel={t.common.back}
        onBack={props.onBack}
        artwork={<DetailArtwork url={details.artworkUrl} alt={details.name} />}
        kind={kind}
        title={details.name}
      >
        {details.curatorName && (
          <p className="mt-2 text-base font-semibold text-fg-secondary">
            {isAlbum ? <ArtistLink name={details.curatorName} /> : details.curatorName}
          </p>
        )}
        {details.description && details.description !== "-" && (
          <p className="mt-2 line-clamp-2 max-w-3xl text-sm text-fg-muted">{details.description}</p>
        )}
        <p data-testid="detail-count" className="mt-3 font-mono text-xs text-fg-muted">
          {countText(t.detail.songsCountPrefix, count, t.detail.songsCountSuffix)} · {total}
        </p>
        <div className="mt-5 flex flex-wrap gap-3">
          <button type="button" className={primaryButton} disabled={tracks.length === 0} onClick={() => play(0, false)}>
            <Play className="size-4 fill-current" />
            {t.common.playAll}
          </button>
          <button type="button" className={secondaryButton} disabled={tracks.length === 0} onClick={() => play(undefined, true)}>
            <Shuffle className="size-4" />
            {t.common.shufflePlay}
          </button>
          {songActions && (
            <>
              <button type="button" className={secondaryButton} disabled={tracks.length === 0} onClick={() => songActions.playNext(tracks)}>
                <ListStart className="size-4" />
                {t.songMenu.playNext}
              </button>
              <button type="button" className={secondaryButton} disabled={tracks.length === 0} onClick={() => songActions.addToQueue(tracks)}>
                <ListEnd className="size-4" />
                {t.songMenu.addToQueue}
              </button>
            </>
          )}
        </div>
      </DetailHeader>

      <TrackListHeader />
      <div ref={listRef} data-testid="track-list" className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => {
          const track = tracks[item.index];
          return (
            <div
              key={item.key}
              data-index={item.index}
              ref={virtualizer.measureElement}
              className="absolute top-0 left-0 w-full"
              style={{ transform: `translateY(${item.start - virtualizer.options.scrollMargin}px)` }}
            >
              <SongRow
                song={track}
                index={item.index}
                rowIndex={item.index}
                rightText={formatTime(track.duration)}
                isCurrent={track.id === currentTrackId}
                isPlaying={isPlaying}
                likes={likes}
                blocks={blocks}
                onClick={() => play(item.index, false)}
              />
            </div>
          );
        })}
      </div>
    </ViewScroll>
  );
}
