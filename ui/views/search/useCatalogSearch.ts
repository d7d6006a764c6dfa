import { useCallback, useEffect, useEffectEvent, useRef, useState } from "react";
import { NetworkUnavailableError } from "../../data/webApi";

export type SearchType = "songs" | "albums" | "artists";

export interface SearchOptions {
  types: SearchType[];
  limit: number;
  offset: number;
}

/** The fields of the catalogue's search answer this hook pages through. */
export interface SearchPage<Song, Album, Artist> {
  songs: Song[];
  albums: Album[];
  artists: Artist[];
  hasMoreSongs: boolean;
  hasMoreAlbums: boolean;
  nextOffset: number;
}

export const SEARCH_PAGE_SIZE = 25;

/** Why the latest search has no answer: no answer came at all, or another failure. */
export type SearchFailure = "network" | "other";

interface Offsets {
  songs: number;
  albums: number;
}

function emptyPage<S, A, R>(): SearchPage<S, A, R> {
  return { songs: [], albums: [], artists: [], hasMoreSongs: false, hasMoreAlbums: false, nextOffset: 0 };
}

/**
 * Runs a search whenever `submittedQuery` changes to a non-blank value and pages
 * the songs and albums lists independently. Only the latest search's answer is
 * used; older answers are dropped, whatever order they arrive in. When the
 * latest search fails, `failure` says why (the results of the one before are
 * kept) until `retry` or the next search.
 */
export function useCatalogSearch<S, A, R>(
  search: (query: string, options: SearchOptions) => Promise<SearchPage<S, A, R>>,
  submittedQuery: string,
) {
  const [query, setQuery] = useState(submittedQuery.trim());
  const [results, setResults] = useState<SearchPage<S, A, R>>(emptyPage);
  const [searching, setSearching] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [hasSearched, setHasSearched] = useState(false);
  const [seenQuery, setSeenQuery] = useState<string | null>(null);
  const [failure, setFailure] = useState<SearchFailure | null>(null);
  const [attempt, setAttempt] = useState(0);
  const sequence = useRef(0);
  const offsets = useRef<Offsets>({ songs: 0, albums: 0 });
  const loadingMoreRef = useRef(false);

  // A new submitted query shows the spinner in the same render that sees it.
  if (seenQuery !== submittedQuery) {
    setSeenQuery(submittedQuery);
    const trimmed = submittedQuery.trim();
    if (trimmed) {
      setSearching(true);
      setHasSearched(true);
      setFailure(null);
      setQuery(trimmed);
    }
  }

  const runSearch = useEffectEvent((trimmed: string) => {
    const mine = ++sequence.current;
    search(trimmed, { types: ["songs", "albums", "artists"], limit: SEARCH_PAGE_SIZE, offset: 0 })
      .then((answer) => {
        if (mine !== sequence.current) return;
        offsets.current = { songs: answer.nextOffset, albums: answer.nextOffset };
        setResults(answer);
      })
      .catch((error: unknown) => {
        if (mine !== sequence.current) return;
        console.error("[SearchView search error]", error);
        setFailure(error instanceof NetworkUnavailableError ? "network" : "other");
      })
      .finally(() => {
        if (mine === sequence.current) setSearching(false);
      });
  });

  useEffect(() => {
    const trimmed = submittedQuery.trim();
    if (trimmed) runSearch(trimmed);
  }, [submittedQuery, attempt]);

  /** Runs the failed search again. */
  const retry = useCallback(() => {
    setSearching(true);
    setFailure(null);
    setAttempt((n) => n + 1);
  }, []);

  const loadMore = useCallback(
    async (kind: "songs" | "albums") => {
      if (loadingMoreRef.current || !query.trim()) return;
      loadingMoreRef.current = true;
      setLoadingMore(true);
      const mine = sequence.current;
      try {
        const answer = await search(query, {
          types: [kind],
          limit: SEARCH_PAGE_SIZE,
          offset: offsets.current[kind],
        });
        if (mine !== sequence.current) return;
        offsets.current = { ...offsets.current, [kind]: answer.nextOffset };
        setResults((previous) =>
          kind === "songs"
            ? { ...previous, songs: [...previous.songs, ...answer.songs], hasMoreSongs: answer.hasMoreSongs }
            : { ...previous, albums: [...previous.albums, ...answer.albums], hasMoreAlbums: answer.hasMoreAlbums },
        );
      } catch (error) {
        console.error("[SearchView loadMore error]", error);
      } finally {
        loadingMoreRef.current = false;
        setLoadingMore(false);
      }
    },
    [query, search],
  );

  return { query, results, searching, loadingMore, hasSearched, failure, retry, loadMore };
}
