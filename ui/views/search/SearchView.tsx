import { useState } from "react";
import { Loader2, Search, UserRound } from "lucide-react";
import type { AlbumSummary, ArtistSummary, SearchResults } from "../../data/catalogTypes";
import type { Track } from "../../shared/trackTypes";
import { useSongBlacklist, useSongLike } from "../../data/songLists";
import { useLocale } from "../../foundation/i18n/useLocale";
import { AlbumGrid } from "../common/AlbumCard";
import { Artwork } from "../common/Artwork";
import { cardGrid, EmptyState, LoadFailed, SectionHeading, ViewScroll } from "../common/layout";
import { SongRow } from "../common/SongRow";
import { Spinner } from "../common/Spinner";
import { formatTime } from "../common/formatTime";
import { useCatalogSearch, type SearchOptions } from "./useCatalogSearch";

export interface SearchViewProps {
  onPlaySong: (songId: string) => void;
  onPlayAlbum: (albumId: string) => void;
  onSelectAlbum: (albumId: string) => void;
  onSelectArtist: (artist: ArtistSummary) => void;
  search: (query: string, options: SearchOptions) => Promise<SearchResults>;
  currentTrackId: string | null;
  initialQuery?: string;
}

type SearchTab = "all" | "songs" | "albums" | "artists";

const linkButton = "rounded-full px-3 py-1 text-xs font-semibold text-brand transition hover:bg-brand-soft";

/** Catalogue results for the submitted query: artists, albums and songs on four tabs. */
export function SearchView(props: SearchViewProps) {
  const { t } = useLocale();
  const likes = useSongLike();
  const blocks = useSongBlacklist();
  const [tab, setTab] = useState<SearchTab>("all");
  const { query, results, searching, loadingMore, hasSearched, failure, retry, loadMore } = useCatalogSearch(
    props.search,
    props.initialQuery ?? "",
  );
  const { songs, albums, artists } = results;
  const hasResults = songs.length + albums.length + artists.length > 0;

  const songRows = (list: Track[]) => (
    <div className="space-y-0.5">
      {list.map((song, index) => (
        <SongRow
          key={`${song.id}-${index}`}
          song={song}
          index={index}
          rightText={formatTime(song.duration)}
          isCurrent={song.id === props.currentTrackId}
          likes={likes}
          blocks={blocks}
          onClick={() => props.onPlaySong(song.id)}
        />
      ))}
    </div>
  );

  const artistGrid = (list: ArtistSummary[], size: number) => (
    <div className={cardGrid}>
      {list.map((artist) => (
        <button
          key={artist.id}
          type="button"
          onClick={() => props.onSelectArtist(artist)}
          className="group flex flex-col items-center gap-3 rounded-2xl p-3 text-center transition hover:bg-row-hover"
        >
          <Artwork
            url={artist.artworkUrl}
            size={size}
            alt={artist.name}
            icon={UserRound}
            className="aspect-square w-full max-w-36 rounded-full shadow-[0_14px_30px_-18px_rgba(0,0,0,0.6)] transition-transform duration-500 ease-fluid group-hover:scale-105"
          />
          <span className="w-full min-w-0">
            <span className="block truncate text-sm font-semibold text-fg">{artist.name}</span>
            <span className="block truncate text-xs text-fg-muted">{artist.genreNames[0] ?? t.search.defaultArtist}</span>
          </span>
        </button>
      ))}
    </div>
  );

  const albumGrid = (list: AlbumSummary[]) => <AlbumGrid albums={list} onOpen={props.onSelectAlbum} onPlay={props.onPlayAlbum} />;

  const loadMoreButton = (kind: "songs" | "albums") => {
    const idle = kind === "songs" ? t.search.loadMoreSongs : t.search.loadMoreAlbums;
    const busy = kind === "songs" ? t.search.loadingMoreSongs : t.search.loadingMoreAlbums;
    return (
      <div className="mt-6 flex justify-center">
        <button
          type="button"
          disabled={loadingMore}
          onClick={() => void loadMore(kind)}
          className="glass-pill inline-flex items-center gap-2 rounded-full border border-divider px-5 py-2 text-sm font-semibold text-fg transition hover:border-brand-border disabled:opacity-60"
        >
          {loadingMore && <Loader2 className="size-4 animate-spin" />}
          {loadingMore ? busy : idle}
        </button>
      </div>
    );
  };

  const tabs: Array<[SearchTab, string, number]> = [
    ["all", t.search.tabAll, 0],
    ["songs", t.search.tabSongs, songs.length],
    ["albums", t.search.tabAlbums, albums.length],
    ["artists", t.search.tabArtists, artists.length],
  ];

  return (
    <ViewScroll testId="search-view">
      {hasSearched && !searching && (
        <div className="mb-6">
          <h1 data-testid="search-title" className="text-2xl font-semibold tracking-tight text-fg">
            {t.search.resultsForPrefix}
            {query}
            {t.search.resultsForSuffix}
          </h1>
          <div className="mt-4 flex flex-wrap gap-2" role="tablist">
            {tabs.map(([name, label, count]) => (
              <button
                key={name}
                type="button"
                role="tab"
                aria-selected={tab === name}
                onClick={() => setTab(name)}
                className={`rounded-full px-4 py-1.5 text-sm font-semibold transition ${
                  tab === name
                    ? "bg-brand-gradient text-white shadow-[0_8px_20px_-10px_#dd3558]"
                    : "glass-pill border border-divider text-fg-secondary hover:text-fg"
                }`}
              >
                {label}
                {name !== "all" && count > 0 ? ` (${count})` : ""}
              </button>
            ))}
          </div>
        </div>
      )}

      {searching && <Spinner text={t.search.searching} />}

      {failure && !searching ? (
        <LoadFailed message={failure === "network" ? t.search.networkFailed : t.search.failed} onRetry={retry} />
      ) : hasResults ? (
        <div className={searching ? "opacity-50 transition-opacity" : "transition-opacity"}>
          {tab === "all" && (
            <div className="space-y-10">
              {artists.length > 0 && (
                <section>
                  <SectionHeading
                    aside={
                      artists.length > 4 && (
                        <button type="button" className={linkButton} onClick={() => setTab("artists")}>
                          {t.search.viewAll}
                        </button>
                      )
                    }
                  >
                    {t.search.matchingArtists}
                  </SectionHeading>
                  {artistGrid(artists.slice(0, 6), 80)}
                </section>
              )}
              {albums.length > 0 && (
                <section>
                  <SectionHeading
                    aside={
                      albums.length > 6 && (
                        <button type="button" className={linkButton} onClick={() => setTab("albums")}>
                          {t.search.viewAll} ({albums.length})
                        </button>
                      )
                    }
                  >
                    {t.search.featuredAlbums}
                  </SectionHeading>
                  {albumGrid(albums.slice(0, 6))}
                </section>
              )}
              {songs.length > 0 && (
                <section>
                  <SectionHeading
                    aside={
                      <button type="button" className={linkButton} onClick={() => setTab("songs")}>
                        {t.search.goToSongs}
                      </button>
                    }
                  >
                    {t.search.songs} ({songs.length})
                  </SectionHeading>
                  {songRows(songs.slice(0, 10))}
                </section>
              )}
            </div>
          )}
          {tab === "songs" && (
            <>
              {songRows(songs)}
              {results.hasMoreSongs && loadMoreButton("songs")}
            </>
          )}
          {tab === "albums" && (
            <>
              {albumGrid(albums)}
              {results.hasMoreAlbums && loadMoreButton("albums")}
            </>
          )}
          {tab === "artists" && artistGrid(artists, 100)}
        </div>
      ) : hasSearched ? (
        !searching && (
          <EmptyState
            icon={<Search className="size-10" />}
            title={`${t.search.noResultsPrefix}${query}${t.search.noResultsSuffix}`}
          />
        )
      ) : (
        <EmptyState icon={<Search className="size-10" />} title={t.search.placeholderDesc} />
      )}
    </ViewScroll>
  );
}
