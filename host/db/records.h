/*
 * Describes table rows as plain structs and turns them into JSON and back. An argument from the UI
 * is checked with arg::record_of and then converted by from_json; on the way out record_json moves
 * a record into an object, and to_json does the same from a copy. These walk the Described table,
 * as the SQL builders do, so a struct member without an entry there is neither converted nor
 * stored. The play_history and blacklist tables have two structs each: a short one that writes a
 * row and a full one that reads rows and declares the columns.
 */
#pragma once
// The records that cross between the UI and the store, as JSON objects whose
// keys are the snake_case column names. On output every key is present (null
// for an absent value) in column order; on input unknown keys are ignored.
// Each record's fields are listed once, in its Described table below.
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/arg_check.h"
#include "host/db/record_fields.h"

namespace fenwa {

// Equality compares updated_at too, so a track read back differs from the one sent in unless the
// store's clock gave the same value.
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
  // Stored as given; nothing here derives it from track_ids, so the two can disagree.
  std::int64_t track_count = 0;
  OptionalText last_modified_date;
  std::int64_t updated_at = 0;  // required on input, but the store writes its own clock
  bool operator==(const PlaylistRecord&) const = default;
};

// Has neither id nor time: SQLite numbers the row, and bind_row adds the store's clock as
// played_at.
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

// One synchronisation marker; the time of its last write is never answered.
struct SyncMarker {
  std::string key;
  std::string value;
  // Whatever is set here is ignored on writing, because bind_row puts the store's clock in the
  // stamp column.
  std::int64_t updated_at = 0;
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

// The key makes insert_sql an upsert: a known id has its other columns overwritten, including
// optional ones that are now null. The stamp is the eighth field, so parameter 8 takes the clock
// instead of the member.
template <>
struct Described<TrackRecord> {
  static constexpr std::string_view table = "tracks", key = "id", stamp = "updated_at";
  static constexpr FieldOf<TrackRecord> fields[] = {
      {"id", &TrackRecord::id, "TEXT PRIMARY KEY"},
      {"title", &TrackRecord::title, "TEXT NOT NULL"},
      {"artist_name", &TrackRecord::artist_name, "TEXT NOT NULL"},
      {"album_name", &TrackRecord::album_name, "TEXT"},
      {"artwork_url", &TrackRecord::artwork_url, "TEXT"},
      {"duration_ms", &TrackRecord::duration_ms, "INTEGER"},
      {"raw_json", &TrackRecord::raw_json, "TEXT"},
      {"updated_at", &TrackRecord::updated_at, "INTEGER NOT NULL"},
  };
};

// last_modified_date allows NULL, which lets ALTER TABLE add it to a table that already has rows;
// SQLite refuses a new NOT NULL column without a default.
template <>
struct Described<PlaylistRecord> {
  static constexpr std::string_view table = "playlists", key = "id", stamp = "updated_at";
  static constexpr FieldOf<PlaylistRecord> fields[] = {
      {"id", &PlaylistRecord::id, "TEXT PRIMARY KEY"},
      {"name", &PlaylistRecord::name, "TEXT NOT NULL"},
      {"description", &PlaylistRecord::description, "TEXT"},
      {"artwork_url", &PlaylistRecord::artwork_url, "TEXT"},
      {"track_ids", &PlaylistRecord::track_ids, "TEXT"},
      {"track_count", &PlaylistRecord::track_count, "INTEGER NOT NULL DEFAULT 0"},
      {"last_modified_date", &PlaylistRecord::last_modified_date, "TEXT"},
      {"updated_at", &PlaylistRecord::updated_at, "INTEGER NOT NULL"},
  };
};

// With an empty key this is a plain insert, so the table itself accepts repeated plays of a song.
// The stamp is not among the four fields and is therefore written after them, as parameter 5. The
// columns carry no declarations because the table is created from PlayHistoryRecord.
template <>
struct Described<PlayHistoryInput> {
  static constexpr std::string_view table = "play_history", key = "", stamp = "played_at";
  static constexpr FieldOf<PlayHistoryInput> fields[] = {
      {"track_id", &PlayHistoryInput::track_id},
      {"track_title", &PlayHistoryInput::track_title},
      {"artist_name", &PlayHistoryInput::artist_name},
      {"artwork_url", &PlayHistoryInput::artwork_url},
  };
};

// Without key and stamp this table serves reading and creating only; insert_sql and bind_row do
// not compile for it.
template <>
struct Described<PlayHistoryRecord> {
  static constexpr std::string_view table = "play_history";
  static constexpr FieldOf<PlayHistoryRecord> fields[] = {
      {"id", &PlayHistoryRecord::id, "INTEGER PRIMARY KEY AUTOINCREMENT"},
      {"track_id", &PlayHistoryRecord::track_id, "TEXT NOT NULL"},
      {"track_title", &PlayHistoryRecord::track_title, "TEXT NOT NULL"},
      {"artist_name", &PlayHistoryRecord::artist_name, "TEXT NOT NULL"},
      {"artwork_url", &PlayHistoryRecord::artwork_url, "TEXT"},
      {"played_at", &PlayHistoryRecord::played_at, "INTEGER NOT NULL"},
  };
};

// The empty stamp matches no field, so bind_row stores the record's own created_at. Saving a known
// id again overwrites that time as well.
template <>
struct Described<FavoriteRecord> {
  static constexpr std::string_view table = "favorites", key = "id", stamp = "";
  static constexpr FieldOf<FavoriteRecord> fields[] = {
      {"id", &FavoriteRecord::id, "TEXT PRIMARY KEY"},
      {"catalog_id", &FavoriteRecord::catalog_id, "TEXT"},
      {"title", &FavoriteRecord::title, "TEXT NOT NULL"},
      {"artist_name", &FavoriteRecord::artist_name, "TEXT NOT NULL"},
      {"artwork_url", &FavoriteRecord::artwork_url, "TEXT"},
      {"duration_ms", &FavoriteRecord::duration_ms, "INTEGER"},
      {"created_at", &FavoriteRecord::created_at, "INTEGER NOT NULL"},
  };
};

template <>
struct Described<SyncMarker> {
  static constexpr std::string_view table = "sync_meta", key = "key", stamp = "updated_at";
  static constexpr FieldOf<SyncMarker> fields[] = {
      {"key", &SyncMarker::key, "TEXT PRIMARY KEY"},
      {"value", &SyncMarker::value, "TEXT NOT NULL"},
      {"updated_at", &SyncMarker::updated_at, "INTEGER NOT NULL"},
  };
};

// The stamp follows the four fields as parameter 5 and is part of the update list, so blocking a
// song again also renews its created_at.
template <>
struct Described<BlacklistInput> {
  static constexpr std::string_view table = "blacklist", key = "catalog_id", stamp = "created_at";
  static constexpr FieldOf<BlacklistInput> fields[] = {
      {"catalog_id", &BlacklistInput::catalog_id},
      {"title", &BlacklistInput::title},
      {"artist_name", &BlacklistInput::artist_name},
      {"artwork_url", &BlacklistInput::artwork_url},
  };
};

// Names and order of the first four columns repeat those of BlacklistInput; a column renamed in
// one table must be renamed in the other, or the inserts name a column that does not exist.
template <>
struct Described<BlacklistRecord> {
  static constexpr std::string_view table = "blacklist";
  static constexpr FieldOf<BlacklistRecord> fields[] = {
      {"catalog_id", &BlacklistRecord::catalog_id, "TEXT PRIMARY KEY"},
      {"title", &BlacklistRecord::title, "TEXT NOT NULL"},
      {"artist_name", &BlacklistRecord::artist_name, "TEXT NOT NULL"},
      {"artwork_url", &BlacklistRecord::artwork_url, "TEXT"},
      {"created_at", &BlacklistRecord::created_at, "INTEGER NOT NULL"},
  };
};

namespace arg {
// A record argument: its required fields present and not null, every field of
// its type. A value that passes converts with from_json below.
template <DescribedRecord Record>
ArgCheck record_of() {
  std::vector<Field> fields;
  for_each_field<Record>([&](std::size_t, const FieldOf<Record>& field, auto member) {
    using Value = typename MemberValue<decltype(member)>::type;
    constexpr bool text = std::is_same_v<Value, std::string> || std::is_same_v<Value, OptionalText>;
    using Int64 = std::numeric_limits<std::int64_t>;
    // The bounds are those of the member's own type, so they exclude only what std::int64_t cannot
    // hold.
    fields.push_back({std::string(field.name), text ? string() : integer(Int64::min(), Int64::max()), !field.required()});
  });
  return record(std::move(fields));
}
}  // namespace arg

// Relies on the check having run. A missing required key makes at() throw, but get() on a number
// converts quietly: 2.5 would become 2 in an integer member.
template <DescribedRecord Record>
void from_json(const Json& json, Record& record) {
  for_each_field<Record>([&](std::size_t, const FieldOf<Record>& field, auto member) {
    using Value = typename MemberValue<decltype(member)>::type;
    if constexpr (std::is_same_v<Value, std::string> || std::is_same_v<Value, std::int64_t>) {
      record.*member = json.at(field.name).template get<Value>();
    } else {
      // Missing and null both reset the member, so a record that is filled a second time keeps no
      // old value.
      auto found = json.find(field.name);
      if (found == json.end() || found->is_null()) {
        (record.*member).reset();
      } else {
        record.*member = found->template get<typename Value::value_type>();
      }
    }
  });
}

namespace detail {
// An optional passed as an lvalue would end up in this overload, since the one below binds only to
// rvalues; that is why record_json passes each member through std::move.
template <typename Value>
Json field_json(Value&& value) {
  return Json(std::forward<Value>(value));
}
// Chosen for an rvalue optional because it is the more specialised template.
template <typename Value>
Json field_json(std::optional<Value>&& value) {
  return or_null(std::move(value));
}
}  // namespace detail

// The JSON of a record, taking its texts over.
template <DescribedRecord Record>
Json record_json(Record record) {
  Json json = Json::object();
  auto& members = json.get_ref<Json::object_t&>();
  // Reserves only where the object type offers it, as a vector-based one does and std::map does
  // not.
  if constexpr (requires { members.reserve(std::size_t{}); }) members.reserve(field_count<Record>());
  for_each_field<Record>([&](std::size_t, const FieldOf<Record>& field, auto member) {
    // The names are distinct, so an object kept in insertion order needs no look-up.
    if constexpr (requires { members.emplace_back(std::string(), Json()); }) {
      members.emplace_back(std::string(field.name), detail::field_json(std::move(record.*member)));
    } else {
      members.emplace(std::string(field.name), detail::field_json(std::move(record.*member)));
    }
  });
  return json;
}

// The hook the JSON library finds by argument lookup. It copies the record first; a caller that no
// longer needs its record saves the copy of the texts by moving it into record_json.
template <DescribedRecord Record>
void to_json(Json& json, const Record& record) {
  json = record_json(record);
}

}  // namespace fenwa
