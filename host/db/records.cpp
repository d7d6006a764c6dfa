/*
 * Holds, for each record, the check that admits it as JSON and the conversions into and out of the
 * C++ struct. On the way in, the check is meant to run first; from_json then reads the same keys
 * and throws if a required one is missing. On the way out, to_json writes each optional field as
 * null when it is absent. The two directions and the check repeat the key names separately, so a
 * new field has to be added in each of them and in the struct.
 */
#include "host/db/records.h"

#include <limits>
#include <utility>

namespace fenwa {
namespace {

using Int64 = std::numeric_limits<std::int64_t>;

// The bounds are the full range of the type the records store, so the range itself excludes no
// value that fits.
ArgCheck any_integer() { return arg::integer(Int64::min(), Int64::max()); }

// at() throws on a missing key and get() on a value that is not a string, so this is for required
// fields only.
std::string text_of(const Json& json, const char* key) { return json.at(key).get<std::string>(); }
// get() converts other JSON numbers too, cutting 1.5 to 1, so this does not replace the argument
// check.
std::int64_t integer_of(const Json& json, const char* key) { return json.at(key).get<std::int64_t>(); }

// A missing key and an explicit null both become nullopt; a value of another type still throws.
OptionalText optional_text_of(const Json& json, const char* key) {
  auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

OptionalInteger optional_integer_of(const Json& json, const char* key) {
  auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->get<std::int64_t>();
}

}  // namespace

namespace arg {

ArgCheck track_record() {
  // The trailing `true` marks a field that may be left out. These must be the fields that
  // from_json reads with the optional_ helpers, or a value could pass the check and then throw.
  return record({{"id", string()},
                 {"title", string()},
                 {"artist_name", string()},
                 {"album_name", string(), true},
                 {"artwork_url", string(), true},
                 {"duration_ms", any_integer(), true},
                 {"raw_json", string(), true},
                 {"updated_at", any_integer()}});
}

ArgCheck playlist_record() {
  // track_ids is checked as a plain string; its content is not parsed, nor compared with
  // track_count.
  return record({{"id", string()},
                 {"name", string()},
                 {"description", string(), true},
                 {"artwork_url", string(), true},
                 {"track_ids", string(), true},
                 {"track_count", any_integer()},
                 {"last_modified_date", string(), true},
                 {"updated_at", any_integer()}});
}

ArgCheck play_history_input() {
  // There is no played_at, because record_play stamps the time itself.
  return record({{"track_id", string()},
                 {"track_title", string()},
                 {"artist_name", string()},
                 {"artwork_url", string(), true}});
}

ArgCheck favorite_record() {
  // Unlike the two inputs stamped by the store, this one must bring its own created_at.
  return record({{"id", string()},
                 {"catalog_id", string(), true},
                 {"title", string()},
                 {"artist_name", string()},
                 {"artwork_url", string(), true},
                 {"duration_ms", any_integer(), true},
                 {"created_at", any_integer()}});
}

ArgCheck blacklist_input() {
  // The time of blocking is left out, since add_to_blacklist supplies it.
  return record({{"catalog_id", string()},
                 {"title", string()},
                 {"artist_name", string()},
                 {"artwork_url", string(), true}});
}

}  // namespace arg

void from_json(const Json& json, TrackRecord& record) {
  // The values fill the struct by position, in the order its members are declared. Swapping two
  // texts, such as title and artist_name, would still compile and store them wrongly. The whole
  // record is replaced, so nothing of its former content remains.
  record = {text_of(json, "id"),
            text_of(json, "title"),
            text_of(json, "artist_name"),
            optional_text_of(json, "album_name"),
            optional_text_of(json, "artwork_url"),
            optional_integer_of(json, "duration_ms"),
            optional_text_of(json, "raw_json"),
            integer_of(json, "updated_at")};
}

void from_json(const Json& json, PlaylistRecord& record) {
  // Three optional texts stand side by side here, so reordering the struct's members would mix
  // them up unnoticed.
  record = {text_of(json, "id"),
            text_of(json, "name"),
            optional_text_of(json, "description"),
            optional_text_of(json, "artwork_url"),
            optional_text_of(json, "track_ids"),
            integer_of(json, "track_count"),
            optional_text_of(json, "last_modified_date"),
            integer_of(json, "updated_at")};
}

void from_json(const Json& json, PlayHistoryInput& record) {
  // By position again: the song's id, its title, the artist, then the optional artwork.
  record = {text_of(json, "track_id"), text_of(json, "track_title"), text_of(json, "artist_name"),
            optional_text_of(json, "artwork_url")};
}

void from_json(const Json& json, FavoriteRecord& record) {
  // catalog_id may be absent, and get_favorite_ids then lists the record's id alone.
  record = {text_of(json, "id"),
            optional_text_of(json, "catalog_id"),
            text_of(json, "title"),
            text_of(json, "artist_name"),
            optional_text_of(json, "artwork_url"),
            optional_integer_of(json, "duration_ms"),
            integer_of(json, "created_at")};
}

void from_json(const Json& json, BlacklistInput& record) {
  // catalog_id is the table's key, so it is required here, whereas in a favourite it is optional.
  record = {text_of(json, "catalog_id"), text_of(json, "title"), text_of(json, "artist_name"),
            optional_text_of(json, "artwork_url")};
}

// Taking the record by value lets a caller move one in and avoid copying its texts, which matters
// for a long raw_json. A caller that passes an lvalue pays for one copy and keeps its record
// intact.
Json track_json(TrackRecord record) {
  return object_of("id", std::move(record.id), "title", std::move(record.title), "artist_name",
                   std::move(record.artist_name), "album_name", or_null(std::move(record.album_name)),
                   "artwork_url", or_null(std::move(record.artwork_url)), "duration_ms", or_null(record.duration_ms),
                   "raw_json", or_null(std::move(record.raw_json)), "updated_at", record.updated_at);
}

// The const reference forces a copy of the record; answers with many tracks should call track_json
// with a moved one.
void to_json(Json& json, const TrackRecord& record) { json = track_json(record); }

void to_json(Json& json, const PlaylistRecord& record) {
  // track_ids goes out as the string it was stored as, not as a JSON array.
  json = object_of("id", record.id, "name", record.name, "description", or_null(record.description),
                   "artwork_url", or_null(record.artwork_url), "track_ids", or_null(record.track_ids),
                   "track_count", record.track_count, "last_modified_date", or_null(record.last_modified_date),
                   "updated_at", record.updated_at);
}

void to_json(Json& json, const PlayHistoryRecord& record) {
  // id is the integer row number given by the database, while track_id is the song's text id.
  json = object_of("id", record.id, "track_id", record.track_id, "track_title", record.track_title,
                   "artist_name", record.artist_name, "artwork_url", or_null(record.artwork_url),
                   "played_at", record.played_at);
}

void to_json(Json& json, const FavoriteRecord& record) {
  // With no catalog_id or duration_ms the keys are still written, holding null.
  json = object_of("id", record.id, "catalog_id", or_null(record.catalog_id), "title", record.title,
                   "artist_name", record.artist_name, "artwork_url", or_null(record.artwork_url),
                   "duration_ms", or_null(record.duration_ms), "created_at", record.created_at);
}

void to_json(Json& json, const BlacklistRecord& record) {
  // There is no separate id; the catalogue id identifies the row.
  json = object_of("catalog_id", record.catalog_id, "title", record.title, "artist_name", record.artist_name,
                   "artwork_url", or_null(record.artwork_url), "created_at", record.created_at);
}

}  // namespace fenwa
