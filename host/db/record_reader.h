#pragma once
// Bulk arguments read straight out of a parsed call (DirectHandler of the
// command table). Each reader answers nullopt unless the value is exactly in
// a form the checked way accepts, and then gives the same records it would:
// unknown keys ignored, the last of a key given twice wins, optional fields
// missing or null, integers within 64-bit signed range, no fractions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/db/records.h"
#include "host/json_document.h"

namespace fenwa {

// The member `key` of an object (the last one when given twice).
std::optional<JsonNode> member_of(const JsonNode& object, std::string_view key);

std::optional<std::vector<std::string>> read_strings(const JsonNode& array);

namespace detail {
bool read_value(simdjson::dom::element value, std::string& out);
bool read_value(simdjson::dom::element value, OptionalText& out);
bool read_value(simdjson::dom::element value, std::int64_t& out);
bool read_value(simdjson::dom::element value, OptionalInteger& out);

template <DescribedRecord Record>
std::optional<Record> read_record(simdjson::dom::element value) {
  static_assert(field_count<Record>() <= 64, "one bit per field");
  static const std::uint64_t required = [] {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < field_count<Record>(); ++i) {
      if (Described<Record>::fields[i].required()) bits |= std::uint64_t{1} << i;
    }
    return bits;
  }();
  simdjson::dom::object object;
  if (value.get_object().get(object)) return std::nullopt;
  Record record;
  std::uint64_t seen = 0;
  for (simdjson::dom::key_value_pair item : object) {
    for (std::size_t i = 0; i < field_count<Record>(); ++i) {
      const FieldOf<Record>& field = Described<Record>::fields[i];
      if (item.key != field.name) continue;
      if (!std::visit([&](auto member) { return read_value(item.value, record.*member); }, field.member)) {
        return std::nullopt;
      }
      seen |= std::uint64_t{1} << i;
      break;
    }
  }
  if ((seen & required) != required) return std::nullopt;
  return record;
}
}  // namespace detail

// An array of records.
template <DescribedRecord Record>
std::optional<std::vector<Record>> read_records(const JsonNode& array) {
  simdjson::dom::array items;
  if (array.element.get_array().get(items)) return std::nullopt;
  std::vector<Record> records;
  records.reserve(items.size());
  for (simdjson::dom::element item : items) {
    std::optional<Record> record = detail::read_record<Record>(item);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace fenwa
