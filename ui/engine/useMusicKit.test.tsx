import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { preferenceStore } from "../foundation/preferenceStore";
import { beginSignIn } from "../foundation/signInState";
import { installFakeHost, uninstallFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { startEngine } from "./engine";
import { MusicKitService } from "./musicKitService";
import { PlaybackSessionManager } from "./playbackSession";
import { FakeMusicKit, installMusicKitGlobal } from "../test/fakes/fakeMusicKit";
import { memoryStore, tracks } from "../test/fakes/fixtures";
import { useMusicKit } from "./useMusicKit";

let host: FakeHost;

function Probe() {
  const engine = useMusicKit();
  return (
    <div>
      <span data-testid="authorized">{String(engine.isAuthorized)}</span>
      <span data-testid="track">{engine.currentTrack?.title ?? "-"}</span>
    </div>
  );
}

beforeEach(async () => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  // Nothing answers on port 9: the engine's requests fail at once instead of leaving the machine.
  const nowhere = "http://127.0.0.1:9";
  host = installFakeHost({ settings: { tokenServiceBase: nowhere, apiBase: `${nowhere}/v1` } });
  await preferenceStore.load();
  // The link of a sign-in started here (its state is pending).
  host.startupDeepLinks = [`fenwa://auth?token=from-link&state=${await beginSignIn()}`];
  installMusicKitGlobal(new FakeMusicKit());
});

afterEach(() => {
  uninstallFakeHost();
  delete window.MusicKit;
});

it("on mount syncs the taskbar, signs in from the start-up link, and follows engine changes and taskbar presses", async () => {
  render(<Probe />);
  expect(host.callsTo("update_taskbar_playback_state")[0]).toEqual({ isPlaying: false, hasTrack: false });
  // The start-up link's token reaches setUserToken; without services it cannot be checked, so the
  // user stays signed out and the status says why.
  const service = startEngine();
  await vi.waitFor(() => expect(service.getSnapshot().statusDescriptor).toMatchObject({ key: "signInFailed" }));
  expect(screen.getByTestId("authorized")).toHaveTextContent("false");
  expect(preferenceStore.get("musicUserToken")).toBeNull();

  act(() => {
    service.player.currentTrack = { id: "1", title: "Morning Tide", artist: "Mira Solen", duration: 14 };
    service.player.isPlaying = true;
    service.notify();
  });
  expect(screen.getByTestId("track")).toHaveTextContent("Morning Tide");
  expect(host.callsTo("update_taskbar_playback_state").at(-1)).toEqual({ isPlaying: true, hasTrack: true });

  const pause = vi.spyOn(service, "pause").mockResolvedValue();
  act(() => host.emit("taskbar-media-action", "toggle-play"));
  expect(pause).toHaveBeenCalled();
});

it("the engine's snapshot is one frozen object, the same until something changes, a new one after", () => {
  const service = new MusicKitService(new PlaybackSessionManager(memoryStore()));
  const first = service.getSnapshot();
  expect(Object.isFrozen(first)).toBe(true);
  service.notify();
  service.player.playbackTime = 3; // a time report: the position is the clock's, not the snapshot's
  service.notify();
  expect(service.getSnapshot()).toBe(first);

  service.player.session.initialize(tracks("a", "b", "c"), 0, "order");
  service.notify();
  const queued = service.getSnapshot();
  expect(queued).not.toBe(first);
  expect(queued.queueItems.map((t) => t.id)).toEqual(["a", "b", "c"]);
  expect(queued.activeQueue).toBe(queued.queueItems);

  // The queue changed in place: a new snapshot, and the one handed out before stays as it was.
  service.player.session.removeTrack(1);
  service.notify();
  expect(service.getSnapshot().queueItems.map((t) => t.id)).toEqual(["a", "c"]);
  expect(queued.queueItems.map((t) => t.id)).toEqual(["a", "b", "c"]);
});

it("the hook hands out every field and action, and renders again only for a new snapshot", async () => {
  const seen: Array<ReturnType<typeof useMusicKit>> = [];
  function Recorder() {
    seen.push(useMusicKit());
    return null;
  }
  render(<Recorder />);
  const service = startEngine();
  await vi.waitFor(() => expect(service.getSnapshot().statusDescriptor).toMatchObject({ key: "signInFailed" }));
  const fields = [
    "isReady", "developerToken", "userToken", "storefrontId", "isAuthorized", "isPlaying", "playbackStateName",
    "currentTrack", "queueItems", "queuePosition", "playbackTime", "playbackDuration", "isSeeking", "volume",
    "isHeadroomProtected", "statusMessage", "statusDescriptor", "error", "playbackMode", "isStation", "activeQueue",
    "playbackSession", "playSong", "playAlbum", "playPlaylist", "changeToQueueIndex", "removeQueueItem", "clearQueue",
    "getCachedPlaylist", "fetchFullPlaylist", "revalidatePlaylist", "fetchPlaylistDetails", "fetchAlbumDetails",
    "fetchArtistSongs", "playQueue", "playStation", "skipToNext", "skipToPrevious", "cyclePlaybackMode",
    "setPlaybackMode", "searchCatalog", "fetchSearchSuggestions", "fetchDualFlagships", "fetchPersonalStations",
    "fetchUserPlaylists", "authorizeInApp", "pause", "resume", "seekTo", "setVolume", "saveVolume",
    "setHeadroomProtection", "setUserToken", "clearAuth", "fetchSongRating", "setSongRating",
  ];
  expect(fields.filter((name) => !(name in seen[seen.length - 1]))).toEqual([]);

  const renders = seen.length;
  act(() => service.notify());
  expect(seen).toHaveLength(renders);
  const playing = !service.getSnapshot().isPlaying;
  act(() => {
    service.player.isPlaying = playing;
    service.notify();
  });
  expect(seen).toHaveLength(renders + 1);
  expect(seen[renders].isPlaying).toBe(playing);
  expect(seen[renders]).toMatchObject(service.getSnapshot());
  // The position is read when asked, and renders nothing by itself.
  act(() => {
    service.player.playbackTime = 7;
    service.notify();
  });
  expect(seen).toHaveLength(renders + 1);
  expect(seen[renders].playbackTime).toBe(7);
});
