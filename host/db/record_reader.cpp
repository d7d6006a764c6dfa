/*
 * Converts parsed simdjson values straight into store records, without building an intermediate
 * JSON object. Arrays are walked item by item, and the first item that does not fit ends the read
 * with nullopt, so a caller never receives part of a batch. Texts are copied out of the parsed
 * document, so the records outlive it; the node given by member_of does not.
 */
#include "host/db/record_reader.h"

#include <cstdint>

#include "host/json_document.h"

namespace fenwa {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

bool read_text(element value, std::string& out) {
  std::string_view text;
  // get() returns an error code, so true means the value is not a string. `out` is then left as it
  // was.
  if (value.get_string().get(text)) return false;
  out.assign(text);
  return true;
}

bool read_optional_text(element value, OptionalText& out) {
  // An explicit null clears what an earlier duplicate of the key may have stored.
  if (value.is_null()) {
    out.reset();
    return true;
  }
  std::string_view text;
  if (value.get_string().get(text)) return false;
  out.emplace(text);
  return true;
}

// Only a JSON integer that fits 64 bits signed; simdjson types larger ones UINT64.
bool read_integer(element value, std::int64_t& out) {
  // 9223372036854775807 passes, one more is typed UINT64 and fails, and 1.0 fails as a double.
  return value.type() == element_type::INT64 && !value.get_int64().get(out);
}

bool read_optional_integer(element value, OptionalInteger& out) {
  if (value.is_null()) {
    out.reset();
    return true;
  }
  std::int64_t number = 0;
  if (!read_integer(value, number)) return false;
  out = number;
  return true;
}

std::optional<TrackRecord> read_track(element value) {
  simdjson::dom::object object;
  if (value.get_object().get(object)) return std::nullopt;
  TrackRecord record;
  // One bit for each required key; all four give 1 + 2 + 4 + 8 = 15. Optional keys set no bit, so
  // their absence goes unnoticed.
  enum : unsigned { kId = 1, kTitle = 2, kArtist = 4, kUpdated = 8, kRequired = 15 };
  unsigned seen = 0;
  for (simdjson::dom::key_value_pair field : object) {
    const std::string_view key = field.key;
    // Stays true for an unknown key, which is how such keys are skipped.
    bool fits = true;
    if (key == "id") {
      fits = read_text(field.value, record.id);
      seen |= kId;
    } else if (key == "title") {
      fits = read_text(field.value, record.title);
      seen |= kTitle;
    } else if (key == "artist_name") {
      fits = read_text(field.value, record.artist_name);
      seen |= kArtist;
    } else if (key == "updated_at") {
      fits = read_integer(field.value, record.updated_at);
      seen |= kUpdated;
    } else if (key == "album_name") {
      fits = read_optional_text(field.value, record.album_name);
    } else if (key == "artwork_url") {
      fits = read_optional_text(field.value, record.artwork_url);
    } else if (key == "duration_ms") {
      fits = read_optional_integer(field.value, record.duration_ms);
    } else if (key == "raw_json") {
      fits = read_optional_text(field.value, record.raw_json);
    }
    // Checked per field, so a bad value rejects the record even if a later duplicate of the key
    // would be good.
    if (!fits) return std::nullopt;
  }
  if (seen != kRequired) return std::nullopt;
  return record;
}

}  // namespace

std::optional<JsonNode> member_of(const JsonNode& object, std::string_view key) {
  simdjson::dom::object fields;
  if (object.element.get_object().get(fields)) return std::nullopt;
  // The loop runs to the end on purpose: stopping at the first match would return the wrong one of
  // two duplicates.
  std::optional<JsonNode> found;
  for (simdjson::dom::key_value_pair field : fields) {
    if (field.key == key) found = JsonNode{field.value};
  }
  return found;
}

std::optional<std::vector<TrackRecord>> read_track_records(const JsonNode& array) {
  simdjson::dom::array items;
  if (array.element.get_array().get(items)) return std::nullopt;
  std::vector<TrackRecord> records;
  // An empty array gives an empty vector, not nullopt.
  records.reserve(items.size());
  for (element item : items) {
    std::optional<TrackRecord> record = read_track(item);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

std::optional<std::vector<std::string>> read_strings(const JsonNode& array) {
  simdjson::dom::array items;
  if (array.element.get_array().get(items)) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (element item : items) {
    std::string_view text;
    // A null or a number among the strings rejects the whole list.
    if (item.get_string().get(text)) return std::nullopt;
    texts.emplace_back(text);
  }
  return texts;
}

}  // namespace fenwa
