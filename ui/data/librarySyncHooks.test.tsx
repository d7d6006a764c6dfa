import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { BlockedSongs } from "./blockedSongs";
import { LikedSongs } from "./likedSongs";
import { fakeAccount, fakeQueue } from "../test/fakes/fakeAccount";
import { setUpWebApiHarness } from "../test/fakes/webApiHarness";
import { useBlockedSongs } from "./useBlockedSongs";
import { useLikedSongs } from "./useLikedSongs";

const api = setUpWebApiHarness();

const NIGHT_SHIFT = { id: "1000000007", catalogId: "1000000007", title: "Night Shift", artist: "The Lanterns", artworkUrl: "art/{w}x{h}", duration: 17 };

let account: ReturnType<typeof fakeAccount>;
beforeEach(() => {
  account = fakeAccount();
});

describe("useLikedSongs", () => {
  it("shows a loved current song as liked, and re-renders every user on a toggle", async () => {
    const liked = new LikedSongs(() => account, vi.fn());
    const player = renderHook(({ id }) => useLikedSongs(liked, id), { initialProps: { id: "1000000001" } });
    const list = renderHook(() => useLikedSongs(liked));
    await vi.waitFor(() => expect(player.result.current.isCurrentTrackLiked).toBe(true));
    expect(list.result.current.isSongLiked("1000000001")).toBe(true);

    await act(() => list.result.current.toggleSongLike("1000000001"));
    expect(player.result.current.isCurrentTrackLiked).toBe(false);
  });

  it("ignores a rating that answers after the current song changed", async () => {
    let answer!: (loved: boolean) => void;
    account.fetchSongRating.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const liked = new LikedSongs(() => account, vi.fn());
    const { rerender } = renderHook(({ id }) => useLikedSongs(liked, id), { initialProps: { id: "1000000001" } });
    rerender({ id: "1000000002" });
    await act(async () => answer(true));
    await vi.waitFor(() => expect(account.fetchSongRating).toHaveBeenCalledTimes(2));
    expect(liked.isLiked("1000000001")).toBe(false);
  });

  it("likes the current track with its title, artist, artwork and duration", async () => {
    account.currentTrack = NIGHT_SHIFT;
    const liked = new LikedSongs(() => account, vi.fn());
    const { result } = renderHook(() => useLikedSongs(liked, NIGHT_SHIFT.id));
    await act(() => result.current.toggleCurrentTrackLike());
    expect(result.current.isCurrentTrackLiked).toBe(true);
    await vi.waitFor(() =>
      expect(api.host.library.favorites.get("1000000007")).toMatchObject({
        title: "Night Shift",
        artist_name: "The Lanterns",
        artwork_url: "art/{w}x{h}",
        duration_ms: 17000,
      }),
    );
  });
});

describe("useBlockedSongs", () => {
  it("shows the current library song blocked under its catalogue id, and blocks the engine's current song", async () => {
    const blocked = new BlockedSongs({ account: () => account, queue: fakeQueue(), confirm: async () => true, showError: vi.fn() });
    const { result } = renderHook(() => useBlockedSongs(blocked, "i.L1000000007", "1000000007"));

    await act(() => result.current.toggleCurrentTrackBlacklist());
    expect(api.requests()).toEqual([]);

    account.currentTrack = NIGHT_SHIFT;
    await act(() => result.current.toggleCurrentTrackBlacklist());
    expect(result.current.isCurrentTrackBlacklisted).toBe(true);
    expect(result.current.isSongBlacklisted("1000000007")).toBe(true);
    expect(api.host.library.blacklist.get("1000000007")?.title).toBe("Night Shift");
  });
});
