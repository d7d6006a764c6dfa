import { createContext, useContext } from "react";
import type { Track } from "../../shared/trackTypes";

/** An album or playlist whose songs a card's menu queues, with the name its toast shows. */
export type SongCollection =
  | { kind: "album"; id: string; name: string }
  | { kind: "playlist"; id: string; name: string; isLibrary: boolean };

/** What the song menu does, given by the layout to every list of songs. */
export interface SongActions {
  playNext: (tracks: Track[]) => void;
  addToQueue: (tracks: Track[]) => void;
  /** Loads the collection's songs, then plays them next ("next") or adds them to the queue ("end"). */
  queueCollection: (collection: SongCollection, where: "next" | "end") => void;
  addToPlaylist: (tracks: Track[]) => void;
  goToAlbum: (track: Track) => void;
  goToArtist: (name: string) => void;
}

const SongActionsContext = createContext<SongActions | null>(null);

export const SongActionsProvider = SongActionsContext.Provider;

/** The layout's song actions; null outside it (a list shown alone has no menu). */
export function useSongActions(): SongActions | null {
  return useContext(SongActionsContext);
}
