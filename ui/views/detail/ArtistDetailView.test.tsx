import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AlbumSummary } from "../../data/catalogTypes";
import { SongListsProvider } from "../../data/songLists";
import { fakeSongLists } from "../../test/fakes/fakeAccount";
import type { Track } from "../../shared/trackTypes";
import { useLanguage } from "../../test/fakes/language";
import { ArtistDetailView, type ArtistDetailViewProps } from "./ArtistDetailView";

const songs: Track[] = [1, 2, 3].map((n) => ({ id: String(n), catalogId: String(n), title: `Song ${n}`, artist: "Mira Solen", duration: 60 }));
const album: AlbumSummary = { id: "1500000001", title: "Harbour Lights", artist: "Mira Solen", trackCount: 4 };

function renderView(overrides: Partial<ArtistDetailViewProps> = {}) {
  const props: ArtistDetailViewProps = {
    artistId: "1400000001",
    artistName: "Mira Solen",
    onBack: vi.fn(),
    onPlayQueue: vi.fn(),
    onShuffle: vi.fn(),
    fetchArtistSongs: vi.fn(async () => ({ tracks: songs, hasMore: false, nextOffset: 3 })),
    fetchArtistAlbums: vi.fn(async () => [album]),
    onSelectAlbum: vi.fn(),
    onPlayAlbum: vi.fn(),
    currentTrackId: null,
    isPlaying: false,
    ...overrides,
  };
  render(
    <SongListsProvider value={fakeSongLists()}>
      <ArtistDetailView {...props} />
    </SongListsProvider>,
  );
  return props;
}

describe("ArtistDetailView", () => {
  beforeEach(() => useLanguage("en"));

  it("lists the artist's albums, opens and plays them, and shuffles the songs", async () => {
    vi.spyOn(Math, "random").mockReturnValue(0.7);
    const props = renderView();
    const albums = await screen.findByTestId("artist-albums");
    expect(within(albums).getByRole("heading", { name: "Albums" })).toBeInTheDocument();
    await userEvent.click(within(albums).getByRole("button", { name: "Harbour Lights" }));
    expect(props.onSelectAlbum).toHaveBeenCalledWith("1500000001");
    await userEvent.click(within(albums).getByRole("button", { name: 'Play "Harbour Lights"' }));
    expect(props.onPlayAlbum).toHaveBeenCalledWith("1500000001");

    await screen.findByText("Song 3");
    await userEvent.click(screen.getByRole("button", { name: "Shuffle" }));
    expect(props.onShuffle).toHaveBeenCalledExactlyOnceWith(["1", "2", "3"], 2, songs);
    expect(screen.getByRole("button", { name: "Back to Search" })).toBeInTheDocument();
  });

  it("says when the albums fail to load, keeps the songs, and reads Back when not from search", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderView({ fetchArtistAlbums: () => Promise.reject(new Error("HTTP 500")), fromSearch: false });
    expect(await screen.findByTestId("artist-albums")).toHaveTextContent("The albums could not be loaded: HTTP 500");
    expect(await screen.findByText("Song 1")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Back" })).toBeInTheDocument();
  });
});
