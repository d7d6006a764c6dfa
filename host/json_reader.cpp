/*
 * Turns text into JSON in two stages: JsonDocument parses and validates the text with simdjson,
 * then tree_of walks the parsed elements and copies them into a Json tree. read_json runs both,
 * and its document may go away on return because the tree holds its own copies of keys and
 * strings.
 */
#include "host/json_reader.h"

#include <string>

#include "host/json_document.h"

namespace fenwa {
namespace {

// Recurses once per nested value, so the depth limit set when the document was parsed also bounds
// the stack used here. The value_unsafe calls skip the error check; that holds because each one
// sits under the case for its own type.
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
      const simdjson::dom::object fields = element.get_object().value_unsafe();
      for (simdjson::dom::key_value_pair field : fields) {
        const std::string key(field.key);
        if (options.unique_keys && object.contains(key)) throw JsonReadError("a key is given twice");
        // For a repeated key this overwrites the value in place: {"a":1,"b":2,"a":3} becomes
        // {"a":3,"b":2}.
        object[key] = tree_of(field.value, options);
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

}  // namespace

JsonDocument::JsonDocument(std::string_view text) {
  // The parser's buffers fit this text; the depth limit holds while parsing,
  // which itself never recurses.
  if (auto error = parser_.allocate(text.size(), kMaxJsonDepth); error) {
    throw JsonReadError(simdjson::error_message(error));
  }
  auto parsed = parser_.parse(text.data(), text.size());
  if (parsed.error()) throw JsonReadError(simdjson::error_message(parsed.error()));
  // The element points into parser_'s buffers, so it is usable only while this document exists.
  root_ = parsed.value_unsafe();
}

Json to_json(const JsonNode& node, JsonReadOptions options) { return tree_of(node.element, options); }

Json read_json(std::string_view text, JsonReadOptions options) {
  const JsonDocument document(text);
  return to_json(document.root(), options);
}

}  // namespace fenwa
