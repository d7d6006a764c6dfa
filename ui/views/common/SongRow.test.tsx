import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLanguage } from "../../test/fakes/language";
import { SongActionsProvider, type SongActions } from "./songActions";
import { SongRow } from "./SongRow";

const song = { id: "1000000004", catalogId: "1000000004", title: "Lanterns", artist: "Mira Vale", duration: 200 };
const MENU = ["Play Next", "Add to Queue", "Add to Playlist…", "Go to Album", "Go to Artist", "Favorite", "Block Track"];

function renderRow(actions: SongActions | null) {
  const likes = { isSongLiked: () => false, toggleSongLike: vi.fn(() => Promise.resolve()) };
  const blocks = { isSongBlacklisted: () => false, toggleSongBlacklist: vi.fn(() => Promise.resolve()) };
  const row = <SongRow song={song} rightText="3:20" isCurrent={false} likes={likes} blocks={blocks} onClick={vi.fn()} />;
  render(actions ? <SongActionsProvider value={actions}>{row}</SongActionsProvider> : row);
  return { likes, blocks };
}

function mockActions(): SongActions {
  return { playNext: vi.fn(), addToQueue: vi.fn(), queueCollection: vi.fn(), addToPlaylist: vi.fn(), goToAlbum: vi.fn(), goToArtist: vi.fn() };
}

const menuLabels = () => within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent);

beforeEach(() => useLanguage("en"));

describe("the song menu", () => {
  it.each([
    { way: "a right-click", open: () => fireEvent.contextMenu(screen.getByTestId("track-row"), { clientX: 40, clientY: 60, button: 2 }) },
    { way: "the row's button", open: () => userEvent.click(screen.getByRole("button", { name: "More" })) },
    {
      way: "the menu key on the focused row",
      open: async () => {
        screen.getByTestId("track-row").focus();
        await userEvent.keyboard("{ContextMenu}");
      },
    },
    {
      way: "Shift+F10 on the focused row",
      open: async () => {
        screen.getByTestId("track-row").focus();
        await userEvent.keyboard("{Shift>}{F10}{/Shift}");
      },
    },
  ])("opens from $way with every entry, and the chosen one acts on the song", async ({ open }) => {
    const actions = mockActions();
    renderRow(actions);
    await open();
    expect(menuLabels()).toEqual(MENU);
    expect(screen.getAllByRole("menuitem")[0]).toHaveFocus();
    await userEvent.click(screen.getByRole("menuitem", { name: "Play Next" }));
    expect(actions.playNext).toHaveBeenCalledWith([expect.objectContaining({ id: song.id, title: song.title, duration: 200 })]);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("moves with the arrows, closes with Escape and gives the focus back", async () => {
    const actions = mockActions();
    const { likes } = renderRow(actions);
    const row = screen.getByTestId("track-row");
    row.focus();
    await userEvent.keyboard("{ContextMenu}");
    await userEvent.keyboard("{ArrowUp}");
    expect(screen.getByRole("menuitem", { name: "Block Track" })).toHaveFocus();
    await userEvent.keyboard("{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}{ArrowDown}");
    expect(screen.getByRole("menuitem", { name: "Go to Artist" })).toHaveFocus();
    await userEvent.keyboard("{Enter}");
    expect(actions.goToArtist).toHaveBeenCalledWith("Mira Vale");
    expect(row).toHaveFocus();
    await userEvent.keyboard("{ContextMenu}");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(row).toHaveFocus();
    expect(likes.toggleSongLike).not.toHaveBeenCalled();
  });

  it("closes on a press outside it", async () => {
    renderRow(mockActions());
    await userEvent.click(screen.getByRole("button", { name: "More" }));
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("is absent outside the layout: no button, no focus stop, a right-click opens nothing", () => {
    renderRow(null);
    expect(screen.queryByRole("button", { name: "More" })).toBeNull();
    expect(screen.getByTestId("track-row")).not.toHaveAttribute("tabindex");
    fireEvent.contextMenu(screen.getByTestId("track-row"));
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
