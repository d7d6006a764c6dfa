#include "host/json_reader.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/json_document.h"

namespace fenwa {
namespace {

Json tree_of(simdjson::dom::element element, const JsonReadOptions& options) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      Json array = Json::array();
      auto& items = array.get_ref<Json::array_t&>();
      const simdjson::dom::array elements = element.get_array().value_unsafe();
      for (simdjson::dom::element item : elements) items.push_back(tree_of(item, options));
      return array;
    }
    case Type::OBJECT: {
      Json object = Json::object();
      auto& members = object.get_ref<Json::object_t&>();
      const simdjson::dom::object fields = element.get_object().value_unsafe();
      members.reserve(fields.size());
      // The ordered object searches its keys on every insert; members go in
      // directly instead, with an index of the keys so far for the repeats.
      std::unordered_map<std::string_view, std::size_t> index;
      index.reserve(fields.size());
      for (simdjson::dom::key_value_pair field : fields) {
        const auto [at, first] = index.try_emplace(field.key, members.size());
        if (first) {
          members.emplace_back(std::string(field.key), tree_of(field.value, options));
        } else if (options.unique_keys) {
          throw JsonReadError("a key is given twice");
        } else {
          (members.begin() + static_cast<std::ptrdiff_t>(at->second))->second = tree_of(field.value, options);
        }
      }
      return object;
    }
    case Type::INT64: return Json(element.get_int64().value_unsafe());
    case Type::UINT64: return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return Json(element.get_double().value_unsafe());
    case Type::STRING: return Json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL: return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: return Json(nullptr);
  }
  return Json(nullptr);
}

// Refuses an object of more than kMaxJsonMembers members anywhere in the
// document (the parser caps the depth, so this walk's recursion is bounded).
void check_member_counts(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  if (element.type() == Type::ARRAY) {
    const simdjson::dom::array items = element.get_array().value_unsafe();
    for (simdjson::dom::element item : items) check_member_counts(item);
  } else if (element.type() == Type::OBJECT) {
    const simdjson::dom::object fields = element.get_object().value_unsafe();
    if (fields.size() > kMaxJsonMembers) {
      throw JsonReadError("an object has more than " + std::to_string(kMaxJsonMembers) + " members");
    }
    for (simdjson::dom::key_value_pair field : fields) check_member_counts(field.value);
  }
}

}  // namespace

JsonDocument::JsonDocument(std::string_view text) {
  // The parser's buffers fit this text; the depth limit holds while parsing,
  // which itself never recurses.
  if (auto error = parser_.allocate(text.size(), kMaxJsonDepth); error) {
    throw JsonReadError(simdjson::error_message(error));
  }
  auto parsed = parser_.parse(text.data(), text.size());
  if (parsed.error()) throw JsonReadError(simdjson::error_message(parsed.error()));
  root_ = parsed.value_unsafe();
  check_member_counts(root_);
}

Json to_json(const JsonNode& node, JsonReadOptions options) { return tree_of(node.element, options); }

Json read_json(std::string_view text, JsonReadOptions options) {
  const JsonDocument document(text);
  return to_json(document.root(), options);
}

}  // namespace fenwa
