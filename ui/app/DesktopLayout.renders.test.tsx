import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startEngine } from "../engine/engine";
import { FakeMusicKit, installMusicKitGlobal } from "../test/fakes/fakeMusicKit";
import { PreferenceKeys } from "../foundation/preferenceKeys";
import { preferenceStore } from "../foundation/preferenceStore";
import { installFakeHost, uninstallFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { DesktopLayout } from "./DesktopLayout";

// Renders per component: each module's component is wrapped by a counter.
const renders = vi.hoisted(() => new Map<string, number>());
const counted = vi.hoisted(
  () => (name: string) => async (importOriginal: () => Promise<Record<string, unknown>>) => {
    const module = await importOriginal();
    const component = module[name] as (props: object) => unknown;
    const counter = (props: object) => {
      renders.set(name, (renders.get(name) ?? 0) + 1);
      return component(props);
    };
    return { ...module, [name]: counter };
  },
);
vi.mock("./Header", counted("Header"));
vi.mock("./PinnedSidebar", counted("PinnedSidebar"));
vi.mock("../foundation/components/AmbientBackdrop", counted("AmbientBackdrop"));
vi.mock("../views/browse/BrowseView", counted("BrowseView"));
vi.mock("../views/playlists/PlaylistsView", counted("PlaylistsView"));
vi.mock("../views/history/HistoryView", counted("HistoryView"));
vi.mock("../views/search/SearchView", counted("SearchView"));
vi.mock("../views/detail/PlaylistDetailView", counted("PlaylistDetailView"));
vi.mock("../views/detail/ArtistDetailView", counted("ArtistDetailView"));
vi.mock("../views/lyrics/LyricsView", counted("LyricsView"));
vi.mock("../views/player/PlayerBar", counted("PlayerBar"));
vi.mock("../views/player/ProgressRow", counted("ProgressRow"));
vi.mock("../views/player/QueuePanel", counted("QueuePanel"));
vi.mock("../views/settings/SettingsModal", counted("SettingsModal"));

let host: FakeHost;
// The engine service is one per page, so one stand-in SDK serves every case.
const musicKit = new FakeMusicKit();

beforeEach(async () => {
  for (const level of ["log", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  // Nothing answers on port 9: the catalogue loads of the views fail at once.
  const nowhere = "http://127.0.0.1:9";
  host = installFakeHost({ settings: { tokenServiceBase: nowhere, apiBase: `${nowhere}/v1` } });
  await preferenceStore.load();
  await preferenceStore.set(PreferenceKeys.developerToken, "developer-token");
  await preferenceStore.set(PreferenceKeys.musicUserToken, "user-token");
  await preferenceStore.set(PreferenceKeys.userStorefront, "us");
  installMusicKitGlobal(musicKit);
});

afterEach(() => {
  uninstallFakeHost();
  delete window.MusicKit;
});

/** The signed-in layout with a song playing, the counters cleared. */
async function playing() {
  render(<DesktopLayout />);
  const service = startEngine();
  await vi.waitFor(() => expect(service.isReady).toBe(true), { timeout: 15_000 });
  act(() => {
    service.player.currentTrack = { id: "1", catalogId: "1", title: "Morning Tide", artist: "Mira Solen", duration: 180 };
    service.player.isPlaying = true;
    service.notify();
  });
}

/** Renders per component over ten time reports of the engine at `times`. */
function rendersOver(times: number[]): Record<string, number> {
  renders.clear();
  for (const seconds of times) act(() => musicKit.reportTime(seconds));
  return Object.fromEntries(renders);
}

const tenReports = (from: number) => Array.from({ length: 10 }, (_, i) => from + i * 0.25);

// The whole layout mounts here: generous on a busy machine.
describe("a playback-time report", { timeout: 60_000 }, () => {
  it("re-renders the player bar's progress once a second and nothing else of the layout", async () => {
    await playing();
    // 1.0 to 3.25 s: the shown second changes three times.
    const counts = rendersOver(tenReports(1));
    expect(counts).toEqual({ ProgressRow: 3 });
    expect(screen.getByTestId("time-elapsed")).toHaveTextContent("0:03");
  });

  it("re-renders the lyrics view only when the current line changes", async () => {
    host.lyrics.set("1", "[00:00.50]first\n[00:04.00]second\n[00:30.00]third");
    await playing();
    fireEvent.keyDown(window, { key: "l" });
    await screen.findByText("first", undefined, { timeout: 15_000 });
    // The translation is asked for once the lyrics show; its answer (none here) renders the view once.
    await vi.waitFor(() => expect(host.callsTo("fetch_lyrics_translation")).toHaveLength(1));
    await act(async () => {});

    // 1.0 to 3.25 s: "first" stays current. 3.0 to 5.25 s: "second" becomes current once.
    expect(rendersOver(tenReports(1))).toEqual({ ProgressRow: 3 });
    expect(rendersOver(tenReports(3))).toEqual({ ProgressRow: 2, LyricsView: 1 });
    expect(screen.getByText("second").closest("button")).toHaveAttribute("data-current");
  });
});
