/*
 * Takes single fields, object members and string lists out of a parsed simdjson document. The
 * read_value overload is chosen by the record member's type, so that type alone decides which JSON
 * is accepted; a mismatch answers failure, with no conversion.
 */
#include "host/db/record_reader.h"

namespace fenwa {

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace detail {

bool read_value(element value, std::string& out) {
  std::string_view text;
  if (value.get_string().get(text)) return false;
  out.assign(text);
  return true;
}

bool read_value(element value, OptionalText& out) {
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
bool read_value(element value, std::int64_t& out) {
  return value.type() == element_type::INT64 && !value.get_int64().get(out);
}

bool read_value(element value, OptionalInteger& out) {
  // Null also clears what an earlier copy of the same key stored: 5 and then null leaves the
  // member empty.
  if (value.is_null()) {
    out.reset();
    return true;
  }
  std::int64_t number = 0;
  if (!read_value(value, number)) return false;
  out = number;
  return true;
}

}  // namespace detail

std::optional<JsonNode> member_of(const JsonNode& object, std::string_view key) {
  simdjson::dom::object fields;
  if (object.element.get_object().get(fields)) return std::nullopt;
  std::optional<JsonNode> found;
  // The loop runs to the end so that a later duplicate replaces an earlier match.
  for (simdjson::dom::key_value_pair field : fields) {
    if (field.key == key) found = JsonNode{field.value};
  }
  return found;
}

std::optional<std::vector<std::string>> read_strings(const JsonNode& array) {
  simdjson::dom::array items;
  if (array.element.get_array().get(items)) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (element item : items) {
    std::string_view text;
    // One item of another type rejects the whole list.
    if (item.get_string().get(text)) return std::nullopt;
    texts.emplace_back(text);
  }
  return texts;
}

}  // namespace fenwa
