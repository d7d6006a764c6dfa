#pragma once
// Full Unicode case mapping, from the platform's Unicode tables.
#include <string>
#include <string_view>

namespace fenwa {

// The full Unicode lowercase form of `text`, which must be valid UTF-8
// without NUL characters.
std::string unicode_lowercase(std::string_view text);

}  // namespace fenwa
