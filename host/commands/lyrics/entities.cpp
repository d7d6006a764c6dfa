/*
 * Replaces eight character references, one full pass for each in table order. The order shows in
 * doubly encoded text: "&amp;#10;" becomes a line break, because &amp; is decoded before &#10;,
 * while "&amp;quot;" stops at "&quot;", whose turn has passed.
 */
#include "host/commands/lyrics/entities.h"

#include <array>
#include <utility>

namespace fenwa::lyrics {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kEntities{{
    {"&apos;", "'"},
    {"&quot;", "\""},
    {"&amp;", "&"},
    {"&#32;", " "},
    {"&#58;", ":"},
    {"&#46;", "."},
    {"&#10;", "\n"},
    {"&#13;", "\r"},
}};

// Searching goes on behind each match and not in the inserted text, so "&amp;amp;" gives "&amp;".
// `from` must not be empty, or the loop would not advance.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    result.append(text, start, at - start).append(to);
    start = at + from.size();
  }
  return result.append(text.substr(start));
}

}  // namespace

std::string decode_entities(std::string_view text) {
  std::string result(text);
  for (const auto& [entity, character] : kEntities) {
    if (result.find(entity) != std::string::npos) result = replace_all(result, entity, character);
  }
  return result;
}

}  // namespace fenwa::lyrics
