/** Catalogue search and search suggestions. Neither throws for a failed answer. */
import type { SearchOptions, SearchResults } from "./catalogTypes";
import { albumSummaryOf, artistSummaryOf, catalogSongToTrack } from "./resourceMapping";
import { apiRequest, apiUrl, segment, type ApiPage } from "./webApi";
import { saveTracksInBackground } from "./writeThrough";

const DEFAULT_TYPES = ["songs", "albums", "artists"];
const DEFAULT_LIMIT = 25;
const MAX_LIMIT = 50;
const SUGGESTION_LIMIT = 8;

interface SearchAnswer {
  results?: { songs?: ApiPage; albums?: ApiPage; artists?: ApiPage };
}

interface SuggestionsAnswer {
  results?: { suggestions?: { displayTerm?: string; searchTerm?: string }[] };
}

export function emptySearchResults(nextOffset = 0): SearchResults {
  return { songs: [], albums: [], artists: [], hasMoreSongs: false, hasMoreAlbums: false, nextOffset };
}

function clampLimit(limit: number | undefined): number {
  const wanted = typeof limit === "number" && Number.isFinite(limit) ? Math.floor(limit) : DEFAULT_LIMIT;
  return Math.min(Math.max(wanted, 1), MAX_LIMIT);
}

export async function apiSearchCatalog(
  developerToken: string,
  storefront: string,
  query: string,
  options: SearchOptions = {},
): Promise<SearchResults> {
  const term = query.trim();
  if (!term) return emptySearchResults();
  const types = options.types && options.types.length > 0 ? options.types : DEFAULT_TYPES;
  const limit = clampLimit(options.limit);
  const offset = Math.max(Math.floor(options.offset ?? 0) || 0, 0);

  const url = apiUrl(`/catalog/${segment(storefront)}/search`, {
    term,
    types: types.join(","),
    limit,
    offset: offset > 0 ? offset : undefined,
  });
  const response = await apiRequest(url, { developerToken });
  if (!response.ok) return emptySearchResults(offset);
  const results = ((await response.json()) as SearchAnswer).results ?? {};

  const songs = (results.songs?.data ?? []).map(catalogSongToTrack);
  const albums = (results.albums?.data ?? []).map(albumSummaryOf);
  saveTracksInBackground(songs, false, "[SQLite save_tracks search]");
  return {
    songs,
    albums,
    artists: (results.artists?.data ?? []).map(artistSummaryOf),
    hasMoreSongs: Boolean(results.songs?.next) || songs.length === limit,
    hasMoreAlbums: Boolean(results.albums?.next) || albums.length === limit,
    nextOffset: offset + limit,
  };
}

export async function apiFetchSearchSuggestions(developerToken: string, storefront: string, term: string): Promise<string[]> {
  const trimmed = term.trim();
  if (!trimmed) return [];
  try {
    const url = apiUrl(`/catalog/${segment(storefront)}/search/suggestions`, {
      term: trimmed,
      kinds: "terms",
      limit: SUGGESTION_LIMIT,
    });
    const response = await apiRequest(url, { developerToken });
    if (!response.ok) return [];
    const suggestions = ((await response.json()) as SuggestionsAnswer).results?.suggestions ?? [];
    return suggestions.map((s) => s.displayTerm || s.searchTerm || "").filter((text) => text !== "");
  } catch (error) {
    console.error("[MusicKit fetchSearchSuggestions]", error);
    return [];
  }
}
