#pragma once
// The host's JSON value. Objects keep their keys in insertion order, so
// records answer their keys in the order of their columns.
#include <nlohmann/json.hpp>

#include <optional>

namespace fenwa {

using Json = nlohmann::ordered_json;

// An optional value as JSON: the value, or null.
template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace fenwa
