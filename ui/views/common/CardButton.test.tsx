import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactElement } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useLanguage } from "../../test/fakes/language";
import { AlbumCard } from "./AlbumCard";
import { MediaCard } from "./MediaCard";
import { SongActionsProvider, type SongActions, type SongCollection } from "./songActions";

const ALBUM = { id: "a.1", title: "Tide Tables", artist: "Mira Solen", trackCount: 10 };
const PLAYLIST: SongCollection = { kind: "playlist", id: "p.1", name: "Today's Hits", isLibrary: false };

const opened = vi.fn();
const cards: { card: string; element: ReactElement; label: string; collection: SongCollection }[] = [
  {
    card: "an album card",
    element: <AlbumCard album={ALBUM} playTitle="Play" onOpen={opened} onPlay={vi.fn()} />,
    label: "Tide Tables",
    collection: { kind: "album", id: "a.1", name: "Tide Tables" },
  },
  {
    card: "a playlist card",
    element: <MediaCard title="Today's Hits" onClick={opened} onPlay={vi.fn()} collection={PLAYLIST} />,
    label: "Today's Hits",
    collection: PLAYLIST,
  },
];

function actions(): SongActions {
  return { playNext: vi.fn(), addToQueue: vi.fn(), queueCollection: vi.fn(), addToPlaylist: vi.fn(), goToAlbum: vi.fn(), goToArtist: vi.fn() };
}

beforeEach(() => {
  opened.mockClear();
  return useLanguage("en");
});

describe("the menu of album and playlist cards", () => {
  it.each(cards)("$card: a right-click or the menu key opens Play Next and Add to Queue for all its songs", async ({ element, label, collection }) => {
    const given = actions();
    render(<SongActionsProvider value={given}>{element}</SongActionsProvider>);
    const card = screen.getByRole("button", { name: label });

    fireEvent.contextMenu(card, { clientX: 30, clientY: 40, button: 2 });
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.textContent)).toEqual(["Play Next", "Add to Queue"]);
    await userEvent.click(screen.getByRole("menuitem", { name: "Play Next" }));
    expect(given.queueCollection).toHaveBeenLastCalledWith(collection, "next");
    expect(screen.queryByRole("menu")).toBeNull();

    card.focus();
    await userEvent.keyboard("{Shift>}{F10}{/Shift}");
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(given.queueCollection).toHaveBeenLastCalledWith(collection, "end");
    // Choosing in the menu does not press the card under it.
    expect(opened).not.toHaveBeenCalled();
  });

  it("a card outside the layout's song actions, or a station's, has no menu", () => {
    render(
      <>
        {cards[0].element}
        <SongActionsProvider value={actions()}>
          <MediaCard title="Station" onClick={vi.fn()} onPlay={vi.fn()} />
        </SongActionsProvider>
      </>,
    );
    for (const name of ["Tide Tables", "Station"]) {
      fireEvent.contextMenu(screen.getByRole("button", { name }), { clientX: 30, clientY: 40, button: 2 });
      expect(screen.queryByRole("menu")).toBeNull();
    }
  });
});
