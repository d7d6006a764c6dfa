import { beforeEach, describe, expect, it, vi } from "vitest";
import { en } from "../foundation/i18n/en";
import { uninstallFakeHost } from "../test/fakes/fakeHost";
import { BlockedSongs, NO_CATALOG_ID, resolveBlockId, type BlockConfirmation } from "./blockedSongs";
import { fakeAccount, fakeQueue } from "../test/fakes/fakeAccount";
import { setUpWebApiHarness } from "../test/fakes/webApiHarness";

const api = setUpWebApiHarness();

let account: ReturnType<typeof fakeAccount>;
let queue: ReturnType<typeof fakeQueue>;
let confirm: ReturnType<typeof vi.fn<(options: BlockConfirmation) => Promise<boolean>>>;
let showError: ReturnType<typeof vi.fn<(title: string) => void>>;
let blocked: BlockedSongs;

const SONG = { catalogId: "1000000007", title: "Night Shift", artist: "The Lanterns", artworkUrl: "art/{w}x{h}" };

beforeEach(() => {
  account = fakeAccount();
  queue = fakeQueue();
  confirm = vi.fn(async () => true);
  showError = vi.fn();
  blocked = new BlockedSongs({ account: () => account, queue, confirm, showError });
});

const ratings = () => api.services.state.ratings as Map<string, number> | undefined;

describe("resolveBlockId", () => {
  it.each([
    ["i.lib", " 123 ", "123"],
    ["456", undefined, "456"],
    ["456", "i.other", "456"],
    ["i.lib", undefined, ""],
    [" ", "", ""],
  ])("blocks song %j with catalogue id %j as %j", (songId, catalogId, expected) => {
    expect(resolveBlockId(songId, catalogId)).toBe(expected);
  });
});

describe("start-up load", () => {
  it("loads the blocked songs into the set and the play queue, only inside the shell", async () => {
    await api.host.bridge.invoke("db_add_to_blacklist", { record: { catalog_id: "111", title: "T", artist_name: "A" } });
    await blocked.loadFromStore();
    expect([...queue.blocked]).toEqual(["111"]);
    expect([blocked.loaded, blocked.isBlocked("i.x", "111")]).toEqual([true, true]);

    uninstallFakeHost();
    const outside = new BlockedSongs({ account: () => account, queue: fakeQueue(), confirm, showError });
    await outside.loadFromStore();
    expect(outside.loaded).toBe(false);
  });
});

describe("toggle", () => {
  // The web view of the tests reports English, so the confirmation speaks English.
  it("blocks a library song under its catalogue id after the confirmation, and hands it to the engine", async () => {
    await blocked.toggle("i.L1000000007", SONG);
    expect(confirm).toHaveBeenCalledWith({
      title: en.common.blockConfirmTitle,
      description: "确定要屏蔽《Night Shift》吗？屏蔽后将不再自动播放此歌曲，并向 Apple Music 减少类似推荐。",
      confirmText: en.common.block,
      cancelText: en.common.cancel,
      variant: "danger",
    });
    expect(blocked.isBlocked("1000000007")).toBe(true);
    expect(api.host.library.blacklist.get("1000000007")).toMatchObject({ title: "Night Shift", artist_name: "The Lanterns", artwork_url: "art/{w}x{h}" });
    expect(ratings()?.get("1000000007")).toBe(-1);
    expect(account.handleTrackBlacklisted).toHaveBeenCalledWith("1000000007");
  });

  it("asks with the general text for a song without a title, and does nothing when cancelled", async () => {
    confirm.mockResolvedValueOnce(false);
    await blocked.toggle("1000000008");
    expect(confirm.mock.calls[0][0].description).toBe(en.common.blockConfirmDesc);
    expect([blocked.ids.size, api.host.calls.length, api.requests().length]).toEqual([0, 0, 0]);
  });

  it("refuses a library-only song with a notification", async () => {
    await expect(blocked.toggle("i.UPLOAD0001", { title: "Garage Demo" })).rejects.toThrow(NO_CATALOG_ID);
    expect(showError).toHaveBeenCalledWith(NO_CATALOG_ID);
    expect([confirm.mock.calls.length, blocked.ids.size, api.host.calls.length]).toEqual([0, 0, 0]);
  });

  it("rolls a block back from the set, the queue and the local store when the dislike cannot be written", async () => {
    api.services.failRoute("/v1/me/ratings/songs/:id", 500);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(blocked.toggle("1000000007", SONG)).rejects.toThrow("标记减少推荐失败: HTTP 500");
    expect(error).toHaveBeenCalledWith("[toggleSongBlacklist add error]", expect.any(Error));
    expect(showError).toHaveBeenCalledWith("标记减少推荐失败: HTTP 500");
    expect(blocked.isBlocked("1000000007")).toBe(false);
    expect(queue.unblacklistTrack).toHaveBeenCalledWith("1000000007");
    expect(api.host.library.blacklist.size).toBe(0);
    expect(account.handleTrackBlacklisted).not.toHaveBeenCalled();
  });

  it("unblocks, and restores everything when the local store fails", async () => {
    await blocked.toggle("1000000007", SONG);
    await blocked.toggle("1000000007", SONG);
    expect([blocked.isBlocked("1000000007"), api.host.library.blacklist.size, ratings()?.has("1000000007")]).toEqual([false, 0, false]);
    expect(queue.unblacklistTrack).toHaveBeenCalledWith("1000000007");

    await blocked.toggle("1000000007", SONG);
    api.host.failCommand("db_remove_from_blacklist", "");
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(blocked.toggle("1000000007", SONG)).rejects.toBe("");
    expect(showError).toHaveBeenLastCalledWith("取消屏蔽失败");
    expect(blocked.isBlocked("1000000007")).toBe(true);
    expect(queue.removeTrackFromActiveSession).toHaveBeenLastCalledWith("1000000007");
    expect(api.host.library.blacklist.get("1000000007")?.title).toBe("Night Shift");
    expect(ratings()?.get("1000000007")).toBe(-1);
  });
});
