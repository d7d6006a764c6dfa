// A song whose licence the service refuses, or whose key system fails after
// being granted, plays as a preview where it has one (the SDK's `previewOnly`,
// for that song only); without one the queue goes on. The next song is tried
// in full again.

import type { MusicKitInstance, MusicKitMediaItem } from "./musicKitTypes";

export interface LicenceProblem {
  /** "refused": the licence service said no; "keySystem": the CDM failed. */
  cause: "refused" | "keySystem";
  /** The service's error status of a refusal (such as -1021), when it gave one. */
  status: number | null;
  message: string;
  /** Whether the song now plays as a preview (else the next song plays). */
  asPreview: boolean;
}

/** A playback error that is a refused licence or a failed key system, or null. */
export function parseLicenceProblem(event: unknown): Omit<LicenceProblem, "asPreview"> | null {
  if (typeof event !== "object" || event === null) return null;
  const e = event as { errorCode?: unknown; name?: unknown; status?: unknown; message?: unknown };
  const code = e.errorCode ?? e.name;
  const message = typeof e.message === "string" ? e.message : "";
  const status = typeof e.status === "number" ? e.status : null;
  if (code === "MEDIA_LICENSE") return { cause: "refused", status, message };
  if (code === "MEDIA_KEY") return { cause: "keySystem", status, message };
  return null;
}

function hasPreview(item: MusicKitMediaItem | null | undefined): boolean {
  return Boolean(item?.previewURL || item?.attributes?.previews?.some((preview) => preview.url));
}

const bound = new WeakSet<MusicKitInstance>();

/** Listens on `instance` (once per instance); `onProblem` hears of each problem before the fallback starts. */
export function bindLicenceFallback(instance: MusicKitInstance, onProblem: (problem: LicenceProblem) => void): void {
  const events = window.MusicKit?.Events;
  if (bound.has(instance) || !events?.playbackError || !events.nowPlayingItemDidChange) return;
  bound.add(instance);
  let previewItemId: string | null = null;
  instance.addEventListener(events.nowPlayingItemDidChange, () => {
    if (previewItemId !== null && instance.nowPlayingItem?.id !== previewItemId) {
      previewItemId = null;
      instance.previewOnly = false;
    }
  });
  instance.addEventListener(events.playbackError, (event) => {
    const problem = parseLicenceProblem(event);
    const item = instance.nowPlayingItem;
    // A failing preview takes the usual error path.
    if (!problem || !item || item.id === previewItemId) return;
    const index = instance.nowPlayingItemIndex ?? instance.queue?.items.indexOf(item) ?? -1;
    const asPreview = hasPreview(item) && index >= 0 && typeof instance.changeToMediaAtIndex === "function";
    onProblem({ ...problem, asPreview });
    if (asPreview) {
      previewItemId = item.id;
      instance.previewOnly = true;
      void instance.changeToMediaAtIndex?.(index).catch((error: unknown) => console.warn("[Licence fallback] preview", error));
    } else {
      void instance.skipToNextItem().catch((error: unknown) => console.warn("[Licence fallback] next song", error));
    }
  });
}
