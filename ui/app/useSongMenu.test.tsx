import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { PlaylistDetails, PlaylistSummary } from "../data/catalogTypes";
import type { QueueAddResult } from "../engine/playbackSession";
import { toast } from "../foundation/components/toast";
import { useLocale } from "../foundation/i18n/useLocale";
import type { Track } from "../shared/trackTypes";
import { useLanguage } from "../test/fakes/language";
import { useSongMenu, type SongMenuOptions } from "./useSongMenu";

vi.mock("../foundation/components/toast", () => ({
  toast: { success: vi.fn(), info: vi.fn(), warning: vi.fn(), error: vi.fn() },
}));

const song = (id: string): Track => ({ id, catalogId: id, title: `Song ${id}`, artist: "Artist", duration: 100 });
const playlist = (id: string, extra: Partial<PlaylistSummary> = {}): PlaylistSummary => ({
  id,
  name: `List ${id}`,
  description: "-",
  canEdit: true,
  hasCatalog: false,
  isFavoritePlaylist: false,
  ...extra,
});
const PLAYLISTS = [playlist("p.1"), playlist("p.fav", { canEdit: false, hasCatalog: true, isFavoritePlaylist: true }), playlist("p.ro", { canEdit: false })];

type Engine = SongMenuOptions["mk"];

const details = (id: string, tracks: Track[]): PlaylistDetails => ({ id, name: id, description: "", totalTrackCount: tracks.length, tracks });

function Harness({ mk, reload }: { mk: Engine; reload: () => Promise<unknown> }) {
  const { t } = useLocale();
  const menu = useSongMenu({ mk, t, playlists: PLAYLISTS, reloadPlaylists: reload, selectAlbum: vi.fn(), openArtist: vi.fn() });
  return (
    <>
      <button type="button" onClick={() => menu.actions.addToPlaylist([song("1")])}>
        pick
      </button>
      <button type="button" onClick={() => menu.actions.playNext([song("1")])}>
        next
      </button>
      <button type="button" onClick={() => menu.actions.addToQueue([song("1"), song("2"), song("3")])}>
        end
      </button>
      <button type="button" onClick={() => menu.actions.queueCollection({ kind: "album", id: "a.1", name: "Tide Tables" }, "next")}>
        album next
      </button>
      <button
        type="button"
        onClick={() => menu.actions.queueCollection({ kind: "playlist", id: "p.lib", name: "Night Drive", isLibrary: true }, "end")}
      >
        playlist end
      </button>
      {menu.dialog}
    </>
  );
}

function engine(overrides: Partial<Engine> = {}): Engine {
  return {
    addToQueue: vi.fn(() => Promise.resolve<QueueAddResult>({ kind: "added", tracks: [] })),
    createPlaylist: vi.fn((name: string) => Promise.resolve(playlist("p.new", { name }))),
    addToPlaylist: vi.fn(() => Promise.resolve()),
    fetchSongAlbumId: vi.fn(() => Promise.resolve(null)),
    fetchAlbumDetails: vi.fn((id: string) => Promise.resolve(details(id, [song("1"), song("2")]))),
    fetchPlaylistDetails: vi.fn((id: string) => Promise.resolve(details(id, [song("3")]))),
    ...overrides,
  };
}

beforeEach(async () => {
  vi.mocked(toast.success).mockClear();
  vi.mocked(toast.warning).mockClear();
  vi.mocked(toast.error).mockClear();
  await useLanguage("en");
});

describe("the song menu's playlist dialog", () => {
  it("offers only the playlists the user can edit; a refused add keeps the dialog open with an error, a retry adds", async () => {
    const addToPlaylist = vi.fn().mockRejectedValueOnce(new Error("HTTP 500")).mockResolvedValueOnce(undefined);
    const reload = vi.fn(() => Promise.resolve());
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(<Harness mk={engine({ addToPlaylist })} reload={reload} />);
    await userEvent.click(screen.getByRole("button", { name: "pick" }));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getAllByRole("button").map((b) => b.textContent)).toEqual(["", "New Playlist…", "List p.1"]);

    await userEvent.click(within(dialog).getByRole("button", { name: "List p.1" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not add to the playlist", { description: "Error: HTTP 500" }));
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "List p.1" })).toBeEnabled();
    expect(reload).not.toHaveBeenCalled();
    expect(toast.success).not.toHaveBeenCalled();

    await userEvent.click(within(dialog).getByRole("button", { name: "List p.1" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(addToPlaylist).toHaveBeenLastCalledWith("p.1", [song("1")]);
    expect(toast.success).toHaveBeenCalledWith("Added to the playlist: List p.1");
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("New Playlist… creates it with the songs under the trimmed name; while it is made nothing can be chosen twice", async () => {
    let finish: (value: PlaylistSummary) => void = () => {};
    const createPlaylist = vi.fn(() => new Promise<PlaylistSummary>((resolve) => (finish = resolve)));
    render(<Harness mk={engine({ createPlaylist })} reload={() => Promise.resolve()} />);
    await userEvent.click(screen.getByRole("button", { name: "pick" }));
    await userEvent.click(screen.getByRole("button", { name: "New Playlist…" }));
    expect(screen.getByRole("button", { name: "Create" })).toBeDisabled();
    await userEvent.type(screen.getByRole("textbox"), "  Night Drive {Enter}");
    expect(screen.getByRole("button", { name: "Create" })).toBeDisabled();
    await userEvent.keyboard("{Escape}");
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    finish(playlist("p.new", { name: "Night Drive" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(createPlaylist).toHaveBeenCalledTimes(1);
    expect(createPlaylist).toHaveBeenCalledWith("Night Drive", [song("1")]);
    expect(toast.success).toHaveBeenCalledWith("Playlist created: Night Drive");
  });
});

describe("the queue's toasts", () => {
  it.each([
    { name: "one song played next", button: "next", result: { kind: "added", tracks: [song("1")] }, kind: "success", text: "Playing next: Song 1" },
    { name: "songs added to the queue", button: "end", result: { kind: "added", tracks: [song("1"), song("2"), song("3")] }, kind: "success", text: "Added to the queue: 3 songs" },
    { name: "a station", button: "next", result: { kind: "station" }, kind: "warning", text: "Station stream (Mode locked)" },
    { name: "only blocked songs", button: "end", result: { kind: "blocked" }, kind: "warning", text: "Blocked songs are not added to the queue" },
    { name: "in Chinese", button: "next", result: { kind: "added", tracks: [song("1")] }, kind: "success", text: "接下来播放：Song 1", zh: true },
  ] as const)("$name", async ({ button, result, kind, text, ...rest }) => {
    if ("zh" in rest) await useLanguage("zh-Hans");
    render(<Harness mk={engine({ addToQueue: vi.fn(() => Promise.resolve(result as QueueAddResult)) })} reload={() => Promise.resolve()} />);
    await userEvent.click(screen.getByRole("button", { name: button }));
    await waitFor(() => expect(toast[kind]).toHaveBeenCalledWith(text));
  });

  it("says so when the engine fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(<Harness mk={engine({ addToQueue: vi.fn(() => Promise.reject(new Error("engine gone"))) })} reload={() => Promise.resolve()} />);
    await userEvent.click(screen.getByRole("button", { name: "end" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not add to the queue", { description: "Error: engine gone" }));
  });
});

describe("queueing a whole album or playlist from its card", () => {
  it.each([
    { name: "an album, played next", button: "album next", loads: "fetchAlbumDetails", args: ["a.1"], queued: [[song("1"), song("2")], "next"], text: "Playing next: Tide Tables" },
    { name: "a library playlist, at the end", button: "playlist end", loads: "fetchPlaylistDetails", args: ["p.lib", true], queued: [[song("3")], "end"], text: "Added to the queue: Night Drive" },
  ] as const)("$name: its songs are loaded, queued and the toast names it", async ({ button, loads, args, queued, text }) => {
    const mk = engine();
    render(<Harness mk={mk} reload={() => Promise.resolve()} />);
    await userEvent.click(screen.getByRole("button", { name: button }));
    await waitFor(() => expect(toast.success).toHaveBeenCalledWith(text));
    expect(mk[loads]).toHaveBeenCalledWith(...args);
    expect(mk.addToQueue).toHaveBeenCalledWith(...queued);
  });

  it("queues nothing for an empty one or one that cannot be loaded, and says which", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const mk = engine({
      fetchAlbumDetails: vi.fn(() => Promise.resolve(details("a.1", []))),
      fetchPlaylistDetails: vi.fn(() => Promise.reject(new Error("HTTP 503"))),
    });
    render(<Harness mk={mk} reload={() => Promise.resolve()} />);
    await userEvent.click(screen.getByRole("button", { name: "album next" }));
    await waitFor(() => expect(toast.info).toHaveBeenCalledWith("There are no songs here to add"));
    await userEvent.click(screen.getByRole("button", { name: "playlist end" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Could not add to the queue", { description: "Error: HTTP 503" }));
    expect(mk.addToQueue).not.toHaveBeenCalled();
  });
});
