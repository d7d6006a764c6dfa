import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { bindLicenceFallback, parseLicenceProblem, type LicenceProblem } from "./licenceFallback";
import type { MusicKitInstance, MusicKitMediaItem } from "./musicKitTypes";

const EVENTS = { playbackError: "playbackError", nowPlayingItemDidChange: "nowPlayingItemDidChange" };

/** An instance with a queue of `items` whose listeners the test fires by hand. */
function fakeInstance(items: MusicKitMediaItem[]) {
  const listeners = new Map<string, Array<(event: unknown) => void>>();
  const instance = {
    previewOnly: false,
    nowPlayingItemIndex: 0,
    get nowPlayingItem(): MusicKitMediaItem | undefined {
      return items[instance.nowPlayingItemIndex];
    },
    queue: { items },
    addEventListener: (name: string, callback: (event: unknown) => void) => listeners.set(name, [...(listeners.get(name) ?? []), callback]),
    changeToMediaAtIndex: vi.fn(async () => {}),
    skipToNextItem: vi.fn(async () => {}),
  } as unknown as MusicKitInstance & { nowPlayingItemIndex: number; changeToMediaAtIndex: ReturnType<typeof vi.fn>; skipToNextItem: ReturnType<typeof vi.fn> };
  const fire = (name: string, event?: unknown) => listeners.get(name)?.forEach((listener) => listener(event));
  return { instance, fire };
}

beforeEach(() => {
  window.MusicKit = { Events: EVENTS } as unknown as typeof window.MusicKit;
});
afterEach(() => {
  delete (window as { MusicKit?: unknown }).MusicKit;
});

describe("licence fallback", () => {
  it.each([
    { event: { errorCode: "MEDIA_LICENSE", status: -1021, message: "Licence refused" }, problem: { cause: "refused", status: -1021 } },
    { event: { name: "MEDIA_LICENSE", message: "Licence request failed: HTTP 500" }, problem: { cause: "refused", status: null } },
    { event: { errorCode: "MEDIA_KEY", message: "update failed" }, problem: { cause: "keySystem", status: null } },
    { event: { message: "MEDIA_ERR 4: the audio of this item could not be played" }, problem: null },
    { event: "MEDIA_LICENSE", problem: null },
  ])("tells a refused licence and a failed key system from other errors: $event", ({ event, problem }) => {
    const parsed = parseLicenceProblem(event);
    if (problem === null) expect(parsed).toBeNull();
    else expect(parsed).toMatchObject(problem);
  });

  it("plays the refused song as a preview, then tries the next song in full", () => {
    const { instance, fire } = fakeInstance([
      { id: "a", previewURL: "https://x/a.m4a" },
      { id: "b", previewURL: "https://x/b.m4a" },
    ]);
    const problems: LicenceProblem[] = [];
    bindLicenceFallback(instance, (problem) => problems.push(problem));
    bindLicenceFallback(instance, (problem) => problems.push(problem)); // once per instance
    fire("playbackError", { errorCode: "MEDIA_LICENSE", status: -1021, message: "Licence refused" });
    expect(problems).toEqual([{ cause: "refused", status: -1021, message: "Licence refused", asPreview: true }]);
    expect(instance.previewOnly).toBe(true);
    expect(instance.changeToMediaAtIndex).toHaveBeenCalledWith(0);
    // The same song again (the preview starting) keeps previews on; a failing preview is not retried.
    fire("nowPlayingItemDidChange");
    expect(instance.previewOnly).toBe(true);
    fire("playbackError", { errorCode: "MEDIA_KEY", message: "again" });
    expect(problems).toHaveLength(1);
    instance.nowPlayingItemIndex = 1;
    fire("nowPlayingItemDidChange");
    expect(instance.previewOnly).toBe(false);
    expect(instance.skipToNextItem).not.toHaveBeenCalled();
  });

  it("goes on to the next song when the refused one has no preview", () => {
    const { instance, fire } = fakeInstance([{ id: "a" }, { id: "b" }]);
    const problems: LicenceProblem[] = [];
    bindLicenceFallback(instance, (problem) => problems.push(problem));
    fire("playbackError", { errorCode: "MEDIA_KEY", message: "the CDM failed" });
    expect(problems).toEqual([{ cause: "keySystem", status: null, message: "the CDM failed", asPreview: false }]);
    expect(instance.previewOnly).toBe(false);
    expect(instance.skipToNextItem).toHaveBeenCalledOnce();
  });
});
