import type { ArtistSummary, SearchOptions, SearchResults } from "../data/catalogTypes";

const ARTIST_SEARCH: SearchOptions = { types: ["artists"], limit: 10 };

const folded = (text: string) => text.trim().toLocaleLowerCase();

/**
 * Which of the catalogue's artists a song's artist text names: the one of
 * the same name (ignoring case), else the first whose name opens the text
 * ("Mira Solen & The Lanterns"), else the search's best match.
 */
export function pickArtist(text: string, found: readonly ArtistSummary[]): ArtistSummary | null {
  const wanted = folded(text);
  return (
    found.find((artist) => folded(artist.name) === wanted) ??
    found.find((artist) => folded(artist.name) !== "" && wanted.startsWith(folded(artist.name))) ??
    found[0] ??
    null
  );
}

/** The artist that an artist text (of a song or an album) names, looked up in the catalogue. */
export async function findArtistByName(
  search: (query: string, options: SearchOptions) => Promise<SearchResults>,
  text: string,
): Promise<ArtistSummary | null> {
  const results = await search(text.trim(), ARTIST_SEARCH);
  return pickArtist(text, results.artists);
}
