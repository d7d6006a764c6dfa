import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, expect, it, vi } from "vitest";
import { useLanguage } from "../../test/fakes/language";
import { SongActionsProvider, type SongActions } from "../common/songActions";
import { PlaylistsView } from "./PlaylistsView";

beforeEach(() => useLanguage("en"));

it("a playlist's card queues its songs from its menu, as a library playlist, and opens only when pressed itself", async () => {
  const actions: SongActions = {
    playNext: vi.fn(),
    addToQueue: vi.fn(),
    queueCollection: vi.fn(),
    addToPlaylist: vi.fn(),
    goToAlbum: vi.fn(),
    goToArtist: vi.fn(),
  };
  const onSelectPlaylist = vi.fn();
  render(
    <SongActionsProvider value={actions}>
      <PlaylistsView
        playlists={[{ id: "p.lib", name: "Night Drive", description: "", canEdit: true, hasCatalog: false, isFavoritePlaylist: false }]}
        pinnedIds={[]}
        fetchPlaylists={async () => []}
        onTogglePin={vi.fn()}
        onSelectPlaylist={onSelectPlaylist}
        onNewPlaylist={vi.fn()}
      />
    </SongActionsProvider>,
  );
  fireEvent.contextMenu(screen.getByRole("button", { name: "Night Drive" }), { clientX: 30, clientY: 40, button: 2 });
  await userEvent.click(screen.getByRole("menuitem", { name: "Add to Queue" }));
  expect(actions.queueCollection).toHaveBeenCalledWith({ kind: "playlist", id: "p.lib", name: "Night Drive", isLibrary: true }, "end");
  expect(onSelectPlaylist).not.toHaveBeenCalled();
  await userEvent.click(screen.getByRole("button", { name: "Night Drive" }));
  expect(onSelectPlaylist).toHaveBeenCalledWith("p.lib", true);
});
