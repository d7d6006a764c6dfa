// Shared shapes of the playback engine.

import type { Station, Track } from "../shared/trackTypes";

export interface PlaybackContext {
  type: "custom" | "album" | "playlist" | "station";
  id?: string;
  isLibrary?: boolean;
  stationType?: Station["type"];
}

export interface QueueDisplaySlices {
  nowPlaying: Track | null;
  upcoming: Track[];
  played: Track[];
  totalCount: number;
  currentIndex: number;
}
