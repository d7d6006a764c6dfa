import { createContext, useContext } from "react";
import type { Track } from "../../shared/trackTypes";

/** What the song menu does, given by the layout to every list of songs. */
export interface SongActions {
  playNext: (tracks: Track[]) => void;
  addToQueue: (tracks: Track[]) => void;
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
