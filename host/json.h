#pragma once
// The host's JSON value. Objects keep their keys in insertion order, so
// records answer their keys in the order of their columns.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace fenwa {

using Json = nlohmann::ordered_json;

// An optional value as JSON: the value, or null.
template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}
template <typename T>
Json or_null(std::optional<T>&& value) {
  return value ? Json(std::move(*value)) : Json(nullptr);
}

// The JSON text of `value`, for everything that leaves the host (answers,
// events, files). Strings that are not valid UTF-8 (SQLite hands stored bytes
// back as they are) get U+FFFD for each bad sequence instead of failing.
template <typename BasicJson>
std::string json_text(const BasicJson& value, int indent = -1, bool ascii_only = false) {
  return value.dump(indent, ' ', ascii_only, BasicJson::error_handler_t::replace);
}

namespace detail {
inline void put_fields(Json::object_t&) {}
template <typename Value, typename... Rest>
void put_fields(Json::object_t& members, const char* key, Value&& value, Rest&&... rest) {
  members.emplace_back(key, Json(std::forward<Value>(value)));
  put_fields(members, std::forward<Rest>(rest)...);
}
}  // namespace detail

// An object from alternating keys and values, in that order; each key given
// once. Cheaper than Json{{"key", value}, ...}, which builds a two-element
// array for every field before it makes the object.
template <typename... KeysAndValues>
Json object_of(KeysAndValues&&... fields) {
  static_assert(sizeof...(fields) % 2 == 0, "keys and values come in pairs");
  Json object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  members.reserve(sizeof...(fields) / 2);
  detail::put_fields(members, std::forward<KeysAndValues>(fields)...);
  return object;
}

}  // namespace fenwa
