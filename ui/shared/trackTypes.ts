// The shapes of songs and stations that every layer of the UI shares.

/** A song as the UI plays and lists it; `duration` is in whole seconds. */
export interface Track {
  id: string;
  catalogId?: string;
  title: string;
  artist: string;
  artworkUrl?: string;
  duration: number;
}

/** A radio station as the UI plays it. */
export interface Station {
  id: string;
  name: string;
  artworkUrl?: string;
  type: "personal" | "discovery";
}

export type PlaybackMode = "order" | "shuffle" | "repeat-one";
