import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { preferenceStore } from "../foundation/preferenceStore";
import { beginSignIn } from "../foundation/signInState";
import { installFakeHost, uninstallFakeHost, type FakeHost } from "../test/fakes/fakeHost";
import { startEngine } from "./engine";
import { FakeMusicKit, installMusicKitGlobal } from "../test/fakes/fakeMusicKit";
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
  await vi.waitFor(() => expect(service.statusDescriptor).toMatchObject({ key: "signInFailed" }));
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
