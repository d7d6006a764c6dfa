#pragma once
// The records that cross between the UI and the store, as JSON objects whose
// keys are the snake_case column names. On output every key is present (null
// for an absent value) in column order; on input unknown keys are ignored.
#include <cstdint>
#include <optional>
#include <string>

#include "host/arg_check.h"

namespace fenwa {

using OptionalText = std::optional<std::string>;
using OptionalInteger = std::optional<std::int64_t>;

struct TrackRecord {
  std::string id;
  std::string title;
  std::string artist_name;
  OptionalText album_name;
  OptionalText artwork_url;
  OptionalInteger duration_ms;
  OptionalText raw_json;
  std::int64_t updated_at = 0;  // required on input, but the store writes its own clock
  bool operator==(const TrackRecord&) const = default;
};

struct PlaylistRecord {
  std::string id;
  std::string name;
  OptionalText description;
  OptionalText artwork_url;
  OptionalText track_ids;  // JSON array of song ids in text form, not interpreted
  std::int64_t track_count = 0;
  OptionalText last_modified_date;
  std::int64_t updated_at = 0;  // required on input, but the store writes its own clock
  bool operator==(const PlaylistRecord&) const = default;
};

struct PlayHistoryInput {
  std::string track_id;
  std::string track_title;
  std::string artist_name;
  OptionalText artwork_url;
};

struct PlayHistoryRecord {
  std::int64_t id = 0;
  std::string track_id;
  std::string track_title;
  std::string artist_name;
  OptionalText artwork_url;
  std::int64_t played_at = 0;
  bool operator==(const PlayHistoryRecord&) const = default;
};

struct FavoriteRecord {
  std::string id;
  OptionalText catalog_id;
  std::string title;
  std::string artist_name;
  OptionalText artwork_url;
  OptionalInteger duration_ms;
  std::int64_t created_at = 0;  // supplied by the UI, stored unchanged
  bool operator==(const FavoriteRecord&) const = default;
};

struct BlacklistInput {
  std::string catalog_id;
  std::string title;
  std::string artist_name;
  OptionalText artwork_url;
};

struct BlacklistRecord {
  std::string catalog_id;
  std::string title;
  std::string artist_name;
  OptionalText artwork_url;
  std::int64_t created_at = 0;
  bool operator==(const BlacklistRecord&) const = default;
};

// Argument checks: a value that passes converts with from_json below.
namespace arg {
ArgCheck track_record();
ArgCheck playlist_record();
ArgCheck play_history_input();
ArgCheck favorite_record();
ArgCheck blacklist_input();
}  // namespace arg

void from_json(const Json& json, TrackRecord& record);
void from_json(const Json& json, PlaylistRecord& record);
void from_json(const Json& json, PlayHistoryInput& record);
void from_json(const Json& json, FavoriteRecord& record);
void from_json(const Json& json, BlacklistInput& record);

void to_json(Json& json, const TrackRecord& record);
// The JSON of a record, taking its texts over (for answers of many records).
Json track_json(TrackRecord record);
void to_json(Json& json, const PlaylistRecord& record);
void to_json(Json& json, const PlayHistoryRecord& record);
void to_json(Json& json, const FavoriteRecord& record);
void to_json(Json& json, const BlacklistRecord& record);

}  // namespace fenwa
