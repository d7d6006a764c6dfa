#include "host/commands/lyrics/text.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace fenwa::lyrics {
namespace {

struct GFree {
  void operator()(char* text) const { g_free(text); }
};
using GText = std::unique_ptr<char, GFree>;

// Unicode White_Space: GLib's spaces (Zs, Zl, Zp and \t \n \v \f \r) and NEL.
bool is_space(gunichar c) { return g_unichar_isspace(c) || c == 0x85; }

// The character of `bytes` that starts at 0, or nothing when it is not valid UTF-8.
bool space_at(std::string_view bytes) {
  const gunichar c = g_utf8_get_char_validated(bytes.data(), static_cast<gssize>(bytes.size()));
  return c < 0xFFFFFFFEu && is_space(c);
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string lowercase(std::string_view text) {
  if (!is_valid_utf8(text) || contains(text, std::string_view("\0", 1))) {
    // GLib's lowercasing reads up to the first NUL; its valid form has none.
    GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return lowercase(valid.get());
  }
  GText lowered(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())));
  return lowered.get();
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = g_utf8_skip[static_cast<unsigned char>(text[begin])];
    if (!space_at(text.substr(begin, length))) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;  // back over continuation bytes to a character's first byte
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    if (!space_at(text.substr(start, end - start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::size_t find_ignoring_ascii_case(std::string_view text, std::string_view part) {
  auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                           [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
  return found == text.end() && !part.empty() ? std::string_view::npos
                                               : static_cast<std::size_t>(found - text.begin());
}

std::string_view before(std::string_view text, std::string_view mark) { return text.substr(0, text.find(mark)); }

bool is_valid_utf8(std::string_view text) {
  // GLib refuses NUL bytes inside a counted string; they are valid UTF-8.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    if (!g_utf8_validate(text.data() + start, static_cast<gssize>(nul - start), nullptr)) return false;
    start = nul + 1;
  }
  return true;
}

}  // namespace fenwa::lyrics
