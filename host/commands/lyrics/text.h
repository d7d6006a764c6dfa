#pragma once
// Text helpers of the lyrics lookup. "Lowercase" is full Unicode lowercasing
// (shell/unicode_case.h); "ASCII" helpers fold only the letters A-Z. Text that is not valid
// UTF-8 is treated as its valid form (bad bytes become U+FFFD) when lowercased.
#include <string>
#include <string_view>

namespace fenwa::lyrics {

std::string lowercase(std::string_view text);
// Removes leading and trailing Unicode white space.
std::string_view trim(std::string_view text);
bool contains(std::string_view text, std::string_view part);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
// Position of the first occurrence of `part` ignoring ASCII case, or npos.
std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view part);
// `text` up to (not including) the first `mark`; all of it without one.
std::string_view before(std::string_view text, std::string_view mark);
bool is_valid_utf8(std::string_view text);

}  // namespace fenwa::lyrics
