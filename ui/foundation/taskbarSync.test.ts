import { describe, expect, it, vi } from "vitest";
import { createTaskbarSync, listenTaskbarActions, runTaskbarAction, type TaskbarPlayer } from "./taskbarSync";
import { installFakeHost } from "../test/fakes/fakeHost";

function fakePlayer(): TaskbarPlayer & { isPlaying: boolean; currentTrack: object | null } {
  return {
    isPlaying: false,
    currentTrack: null,
    getSnapshot() {
      return this;
    },
    pause: vi.fn(),
    resume: vi.fn(),
    skipToNextItem: vi.fn(),
    skipToPreviousItem: vi.fn(),
  };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("taskbar state sync", () => {
  it("sends the first state and then only real transitions", async () => {
    const host = installFakeHost();
    const player = fakePlayer();
    const sync = createTaskbarSync(() => player);
    sync();
    sync();
    player.currentTrack = { id: "1" };
    sync();
    player.isPlaying = true;
    sync();
    sync(); // a time update: nothing changed
    player.isPlaying = false;
    sync();
    player.isPlaying = true;
    sync();
    await flush();
    expect(host.callsTo("update_taskbar_playback_state")).toEqual([
      { isPlaying: false, hasTrack: false },
      { isPlaying: false, hasTrack: true },
      { isPlaying: true, hasTrack: true },
      { isPlaying: false, hasTrack: true },
      { isPlaying: true, hasTrack: true },
    ]);
  });

  it("does not retry a failed send and logs it", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const host = installFakeHost();
    host.failCommand("update_taskbar_playback_state", "boom");
    const player = fakePlayer();
    const sync = createTaskbarSync(() => player);
    sync();
    await flush();
    sync();
    await flush();
    expect(host.callsTo("update_taskbar_playback_state")).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith("[Taskbar] 同步播放状态失败:", "boom");
  });

  it("sends nothing and subscribes to nothing outside the shell", async () => {
    const player = fakePlayer();
    createTaskbarSync(() => player)();
    expect(await listenTaskbarActions(player)).toBeNull();
  });
});

describe("taskbar actions", () => {
  it.each([
    ["previous", false, "skipToPreviousItem"],
    ["next", false, "skipToNextItem"],
    ["toggle-play", true, "pause"],
    ["toggle-play", false, "resume"],
  ] as const)("maps %s (playing %s) to %s", (action, playing, method) => {
    const player = fakePlayer();
    player.isPlaying = playing;
    runTaskbarAction(player, action);
    const called = (["pause", "resume", "skipToNextItem", "skipToPreviousItem"] as const).filter(
      (name) => vi.mocked(player[name]).mock.calls.length > 0,
    );
    expect(called).toEqual([method]);
  });

  it("reacts to the host's button presses until unsubscribed and ignores unknown payloads", async () => {
    const host = installFakeHost();
    const player = fakePlayer();
    const unsubscribe = await listenTaskbarActions(player);
    host.emit("taskbar-media-action", "next");
    host.emit("taskbar-media-action", "stop");
    unsubscribe?.();
    host.emit("taskbar-media-action", "next");
    expect(player.skipToNextItem).toHaveBeenCalledTimes(1);
    expect(player.pause).not.toHaveBeenCalled();
    expect(player.resume).not.toHaveBeenCalled();
  });

  it("logs a failed subscription", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const host = installFakeHost();
    host.failListen("taskbar-media-action", "no window");
    expect(await listenTaskbarActions(fakePlayer())).toBeNull();
    expect(warn).toHaveBeenCalledWith("[Taskbar] 注册事件监听失败:", "no window");
  });
});
