import { render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PlaylistDetails } from "../../data/catalogTypes";
import { apiAddTracksToLibraryPlaylist, apiCreateLibraryPlaylist } from "../../data/libraryPlaylistEdits";
import { SongListsProvider } from "../../data/songLists";
import type { Track } from "../../shared/trackTypes";
import { fakeSongLists } from "../../test/fakes/fakeAccount";
import { useLanguage } from "../../test/fakes/language";
import { DEV, setUpWebApiHarness, USER } from "../../test/fakes/webApiHarness";
import { PlaylistDetailView } from "./PlaylistDetailView";

setUpWebApiHarness();
const AUTH = { developerToken: DEV, userToken: USER };
const song = (id: string, title: string): Track => ({ id, catalogId: id, title, artist: "Mira Solen", duration: 60 });
const playlist = (tracks: Track[]): PlaylistDetails => ({
  id: "p.fenwa-lib-road",
  name: "Road",
  description: "",
  totalTrackCount: tracks.length,
  lastModifiedDate: undefined,
  tracks,
});

function renderView(getCachedPlaylist: (id: string) => Promise<PlaylistDetails | null>) {
  render(
    <SongListsProvider value={fakeSongLists()}>
      <PlaylistDetailView
        playlistId="p.fenwa-lib-road"
        isLibrary
        onBack={vi.fn()}
        onPlayPlaylist={vi.fn()}
        onPlayAlbum={vi.fn()}
        fetchDetails={vi.fn()}
        getCachedPlaylist={getCachedPlaylist}
        currentTrackId={null}
        isPlaying={false}
      />
    </SongListsProvider>,
  );
}

describe("PlaylistDetailView", () => {
  beforeEach(() => useLanguage("en"));

  it("shows songs added to the open playlist, and stays as it is for an add to another one", async () => {
    const getCachedPlaylist = vi
      .fn<(id: string) => Promise<PlaylistDetails | null>>()
      .mockResolvedValueOnce(playlist([song("1000000001", "Morning Tide")]))
      .mockResolvedValue(playlist([song("1000000001", "Morning Tide"), song("1000000011", "Salt and Glass")]));
    renderView(getCachedPlaylist);
    await screen.findByText("Morning Tide");

    const other = await apiCreateLibraryPlaylist(AUTH, "Other", []);
    await apiAddTracksToLibraryPlaylist(AUTH, other.id, [song("1000000011", "Salt and Glass")]);
    expect(getCachedPlaylist).toHaveBeenCalledTimes(1);

    await apiAddTracksToLibraryPlaylist(AUTH, "p.fenwa-lib-road", [song("1000000011", "Salt and Glass")]);
    expect(await screen.findByText("Salt and Glass")).toBeInTheDocument();
    await waitFor(() => expect(getCachedPlaylist).toHaveBeenCalledTimes(2));
  });
});
