#pragma once
// A parsed JSON document for readers that take their values straight out of
// it (bulk command arguments) instead of building a Json tree first. Parsed
// by the host's one reader (json_reader.h), with the same rules.
#include <simdjson.h>

#include <string_view>

#include "host/json_reader.h"

namespace fenwa {

// One value inside a JsonDocument; valid while the document lives.
struct JsonNode {
  simdjson::dom::element element;
};

class JsonDocument {
 public:
  // Throws JsonReadError.
  explicit JsonDocument(std::string_view text);
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  JsonNode root() const { return {root_}; }

 private:
  simdjson::dom::parser parser_;
  simdjson::dom::element root_;
};

// The Json tree of a node. Throws JsonReadError (a key given twice under
// unique_keys).
Json to_json(const JsonNode& node, JsonReadOptions options = {});

}  // namespace fenwa
