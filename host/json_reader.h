#pragma once
// The one way JSON text enters the host: calls from the page and from
// `--invoke`, config.json, the key-value store files and the lyrics service's
// answers are all read here. The reader takes exactly one JSON value with
// nothing but white space after it, refuses text that is not valid UTF-8
// (escapes included: a lone surrogate is refused) and refuses nesting deeper
// than kMaxJsonDepth arrays and objects, so no input can exhaust the stack
// of a later recursive walk, and objects of more than kMaxJsonMembers
// members. Reading is linear in the size of the text.
#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "host/json.h"

namespace fenwa {

inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxJsonMembers = 100'000;

// Text that does not read; what() says why, never quoting the text.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct JsonReadOptions {
  // Refuse an object that names a key twice (else the last value wins, at
  // the place of the first).
  bool unique_keys = false;
};

// Throws JsonReadError.
Json read_json(std::string_view text, JsonReadOptions options = {});

}  // namespace fenwa
