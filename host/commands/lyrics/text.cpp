#include "host/commands/lyrics/text.h"

#include <algorithm>
#include <array>

#include "host/platform/unicode_case.h"

namespace fenwa::lyrics {
namespace {

// The characters trimmed as white space, UTF-8 encoded: \t \n \f \r, the
// space, line and paragraph separators (Zs, Zl, Zp) and NEL.
constexpr std::array<std::string_view, 24> kSpaces = {
    "\t", "\n", "\f", "\r", " ", "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F",
    "\u205F", "\u3000"};

// The length of the white space `text` starts with, or 0.
std::size_t leading_space(std::string_view text) {
  for (std::string_view space : kSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}
// The length of the last character of `text` when it starts with white space
// (a lone continuation byte after a space goes with it), or 0.
std::size_t trailing_space(std::string_view text) {
  if (text.empty()) return 0;
  std::size_t start = text.size() - 1;  // back over continuation bytes to a character's first byte
  while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return leading_space(text.substr(start)) ? text.size() - start : 0;
}

// The length of the well-formed UTF-8 character `text` starts with (a NUL
// counts), or 0 when it does not start with one.
std::size_t character_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto in = [&](std::size_t i, unsigned char low, unsigned char high) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    return in(1, low, high) && in(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;   // no overlong forms
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return in(1, low, high) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// `text` with every NUL and every byte that starts no well-formed character
// replaced by U+FFFD.
std::string valid_form(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = text[at] == '\0' ? 0 : character_length(text.substr(at));
    if (length == 0) {
      valid += "\uFFFD";
      ++at;
    } else {
      valid += text.substr(at, length);
      at += length;
    }
  }
  return valid;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string lowercase(std::string_view text) {
  if (!is_valid_utf8(text) || contains(text, std::string_view("\0", 1))) return unicode_lowercase(valid_form(text));
  return unicode_lowercase(text);
}

std::string_view trim(std::string_view text) {
  while (const std::size_t length = leading_space(text)) text.remove_prefix(length);
  while (const std::size_t length = trailing_space(text)) text.remove_suffix(length);
  return text;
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
  while (const std::size_t length = character_length(text)) text.remove_prefix(length);
  return text.empty();
}

}  // namespace fenwa::lyrics
