/** The playlists pinned to the sidebar, in the order they were pinned. */
import { PreferenceKeys } from "./preferenceKeys";
import { preferenceStore } from "./preferenceStore";

/** The pinned ids; a stored value that is not a list reads as no pins. */
export function getPinnedPlaylistIds(): string[] {
  const stored = preferenceStore.get(PreferenceKeys.pinnedPlaylistIds);
  return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : [];
}

/** Removes the id when pinned, appends it otherwise; stores and answers the new list. */
export async function togglePinnedPlaylist(id: string): Promise<string[]> {
  const current = getPinnedPlaylistIds();
  const next = current.includes(id) ? current.filter((pinned) => pinned !== id) : [...current, id];
  await preferenceStore.set(PreferenceKeys.pinnedPlaylistIds, next);
  return next;
}
