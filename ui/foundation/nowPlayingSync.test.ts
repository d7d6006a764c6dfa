import { describe, expect, it, vi } from "vitest";
import { createNowPlayingSync, listenNowPlayingRequests, type NowPlayingPlayer, type NowPlayingState } from "./nowPlayingSync";
import { installFakeHost } from "../test/fakes/fakeHost";

type Mutable<T> = { -readonly [K in keyof T]: T[K] };

function fakePlayer() {
  const player: Mutable<NowPlayingState> & NowPlayingPlayer = {
    isPlaying: false,
    currentTrack: null,
    playbackTime: 0,
    playbackDuration: 0,
    queuePosition: 0,
    queueItems: [],
    isStation: false,
    volume: 0.5,
    seekTo: vi.fn<(seconds: number) => unknown>(),
    setVolume: vi.fn<(value: number) => void>(),
  };
  return player;
}

const song = { id: "1", title: "Song", artist: "Artist", artworkUrl: "https://a/{w}x{h}bb.jpg", duration: 200 };
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("now playing sync", () => {
  it.each([
    ["the last of a repeating list", { queuePosition: 2, queueItems: [song, song, song] }, true],
    ["a station", { isStation: true, queueItems: [song] }, true],
    ["a list of one", { queueItems: [song] }, false],
  ])("says the next song can be had on %s as the player bar does", async (_, state, canGoNext) => {
    const host = installFakeHost();
    const player = Object.assign(fakePlayer(), { currentTrack: song }, state);
    createNowPlayingSync(() => player)();
    await flush();
    expect(host.callsTo("update_now_playing")[0]).toMatchObject({ canGoNext });
  });

  it("reports changes and seeks, not the running position", async () => {
    const host = installFakeHost();
    const player = fakePlayer();
    let clock = 0;
    const sync = createNowPlayingSync(() => player, () => clock);
    sync(); // nothing loaded
    player.currentTrack = song;
    player.queueItems = [song, song];
    sync();
    player.isPlaying = true;
    sync();
    clock = 5000;
    player.playbackTime = 5; // time update while playing: as expected
    sync();
    player.playbackTime = 80; // a seek
    sync();
    player.volume = 0.2;
    sync();
    player.playbackDuration = 199.5; // the player's own length, once loaded, wins over the catalogue's
    sync();
    await flush();
    const calls = host.callsTo("update_now_playing");
    expect(calls.map((call) => [call.trackId, call.position, call.volume, call.canGoNext, call.duration])).toEqual([
      ["", 0, 0.5, false, 0],
      ["1", 0, 0.5, true, 200],
      ["1", 0, 0.5, true, 200],
      ["1", 80, 0.5, true, 200],
      ["1", 80, 0.2, true, 200],
      ["1", 80, 0.2, true, 199.5],
    ]);
    expect(calls[1]).toMatchObject({ title: "Song", artist: "Artist", artworkUrl: "https://a/512x512bb.jpg", duration: 200 });
  });

  it("turns the media controls' seek and volume into player actions until unsubscribed", async () => {
    const host = installFakeHost();
    const player = fakePlayer();
    const unsubscribe = await listenNowPlayingRequests(player);
    host.emit("media-seek", 42.5);
    host.emit("media-volume", 0.75);
    host.emit("media-seek", "42");
    unsubscribe?.();
    host.emit("media-seek", 1);
    expect(vi.mocked(player.seekTo).mock.calls).toEqual([[42.5]]);
    expect(vi.mocked(player.setVolume).mock.calls).toEqual([[0.75]]);
  });
});
