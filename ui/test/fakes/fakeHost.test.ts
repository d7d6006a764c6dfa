import { describe, expect, it } from "vitest";
import { invoke, listen } from "../../foundation/bridge";
import { installFakeHost } from "./fakeHost";

function hostAt(start: number) {
  const clock = { now: start };
  const host = installFakeHost({ now: () => clock.now });
  return { host, clock };
}

const play = (id: string) => ({ record: { track_id: id, track_title: `T${id}`, artist_name: "A" } });

// The store commands' answers and errors are held to the host's by the shared
// case table (test/storeCases.test.ts).
describe("fake host commands", () => {
  it("limits the history to 50 by default and 100 at most", async () => {
    const { clock } = hostAt(0);
    for (let i = 0; i < 120; i++) {
      clock.now += 10;
      await invoke("db_record_play", play(String(i % 3)));
    }
    expect(await invoke<unknown[]>("db_get_history", { limit: null })).toHaveLength(50);
    expect(await invoke<unknown[]>("db_get_history", { limit: 500 })).toHaveLength(100);
    expect(await invoke<unknown[]>("db_get_history", { limit: 0 })).toHaveLength(0);
  });

  it.each([
    [
      "update_taskbar_playback_state",
      { isPlaying: "true", hasTrack: true },
      'invalid args `isPlaying` for command `update_taskbar_playback_state`: invalid type: string "true", expected a boolean',
    ],
    [
      "fetch_qq_lyrics",
      { trackId: "1", title: "Song", artist: "A", duration: "200" },
      'invalid args `duration` for command `fetch_qq_lyrics`: invalid type: string "200", expected a number',
    ],
  ])("refuses %s %j like the host", async (name, args, error) => {
    const host = installFakeHost();
    await expect(invoke(name, args)).rejects.toBe(error);
    expect(host.taskbar).toBeNull();
  });
});

describe("fake host shell", () => {
  it("delivers events to listeners until they unsubscribe", async () => {
    const host = installFakeHost();
    const seen: unknown[] = [];
    const unlisten = await listen("update-available", (v) => seen.push(v));
    host.emit("update-available", "1.2.0");
    unlisten();
    host.emit("update-available", "1.3.0");
    expect(seen).toEqual(["1.2.0"]);
    expect(host.listenerCount("update-available")).toBe(0);
  });

  it("opens only web, mail and phone links", async () => {
    const host = installFakeHost();
    await invoke("shell_open_url", { url: "https://example.com/a" });
    await expect(invoke("shell_open_url", { url: "file:///etc/passwd" })).rejects.toBe(
      "不允许打开的链接: file:///etc/passwd",
    );
    expect(host.openedUrls).toEqual(["https://example.com/a"]);
  });
});
