/**
 * Records of the local store as they cross the bridge (snake_case keys, as the
 * host's columns). Each record's fields are listed once, in column order, and
 * its type follows from the list: "text" and "integer" are required, a kind
 * ending in "?" may be missing or null. The host answers every key, with null
 * for an absent value.
 */

export type FieldKind = "text" | "integer" | "text?" | "integer?";
export type RecordFields = Readonly<Record<string, FieldKind>>;

type ValueOf<K extends FieldKind> = K extends "text"
  ? string
  : K extends "integer"
    ? number
    : K extends "text?"
      ? string | null
      : number | null;
type OptionalKeys<F extends RecordFields> = { [K in keyof F]: F[K] extends `${string}?` ? K : never }[keyof F];

/** A record as the UI sends it: optional fields may be left out. */
export type RecordOf<F extends RecordFields> = {
  -readonly [K in Exclude<keyof F, OptionalKeys<F>>]: ValueOf<F[K]>;
} & { -readonly [K in OptionalKeys<F>]?: ValueOf<F[K]> };

/** A record as the host answers it: every key present. */
export type AnsweredOf<F extends RecordFields> = { -readonly [K in keyof F]: ValueOf<F[K]> };

export const trackFields = {
  id: "text",
  title: "text",
  artist_name: "text",
  album_name: "text?",
  artwork_url: "text?",
  /** Milliseconds. */
  duration_ms: "integer?",
  /** Opaque text the UI stores with the song. */
  raw_json: "text?",
  /** Seconds since the epoch; the host writes its own clock on save. */
  updated_at: "integer",
} as const satisfies RecordFields;
export type TrackRecord = RecordOf<typeof trackFields>;

export const playlistFields = {
  id: "text",
  name: "text",
  description: "text?",
  artwork_url: "text?",
  /** A JSON array of song ids, in text form. */
  track_ids: "text?",
  track_count: "integer",
  last_modified_date: "text?",
  /** Seconds since the epoch; the host writes its own clock on save. */
  updated_at: "integer",
} as const satisfies RecordFields;
export type PlaylistRecord = RecordOf<typeof playlistFields>;

export const playHistoryInputFields = {
  track_id: "text",
  track_title: "text",
  artist_name: "text",
  artwork_url: "text?",
} as const satisfies RecordFields;
export type PlayHistoryInput = RecordOf<typeof playHistoryInputFields>;

export const playHistoryFields = {
  id: "integer",
  track_id: "text",
  track_title: "text",
  artist_name: "text",
  artwork_url: "text?",
  /** Seconds since the epoch, the host's clock. */
  played_at: "integer",
} as const satisfies RecordFields;
export type PlayHistoryRecord = AnsweredOf<typeof playHistoryFields>;

export const favoriteFields = {
  id: "text",
  catalog_id: "text?",
  title: "text",
  artist_name: "text",
  artwork_url: "text?",
  duration_ms: "integer?",
  /** Seconds since the epoch, as the UI gives it. */
  created_at: "integer",
} as const satisfies RecordFields;
export type FavoriteRecord = RecordOf<typeof favoriteFields>;

export const blacklistInputFields = {
  catalog_id: "text",
  title: "text",
  artist_name: "text",
  artwork_url: "text?",
} as const satisfies RecordFields;
export type BlacklistInput = RecordOf<typeof blacklistInputFields>;

export const blacklistFields = {
  ...blacklistInputFields,
  /** Seconds since the epoch, the host's clock. */
  created_at: "integer",
} as const satisfies RecordFields;
export type BlacklistRecord = AnsweredOf<typeof blacklistFields>;
