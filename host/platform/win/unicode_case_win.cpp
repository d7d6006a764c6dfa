#include "host/platform/unicode_case.h"

#include "host/platform/win/wide_text_win.h"

namespace fenwa {
namespace {

// Linguistic casing: the file system's table leaves letters such as the
// Kelvin sign as they are.
constexpr DWORD kLowercase = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;

}  // namespace

std::string unicode_lowercase(std::string_view text) {
  const std::wstring wide = win::to_wide(text);
  if (wide.empty()) return {};
  const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, kLowercase, wide.data(), static_cast<int>(wide.size()),
                                 nullptr, 0, nullptr, nullptr, 0);
  std::wstring lowered(static_cast<std::size_t>(size), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, kLowercase, wide.data(), static_cast<int>(wide.size()), lowered.data(),
                size, nullptr, nullptr, 0);
  // The mapping takes one UTF-16 unit to one. Capital sigma has two
  // lowercase forms: the final one unless a letter follows, as the Linux build
  // (and most Unicode libraries) lowercase it, so both builds compare the same.
  if (lowered.size() == wide.size()) {
    for (std::size_t i = 0; i < wide.size(); ++i) {
      if (wide[i] != L'\u03A3') continue;
      WORD type = 0;
      const bool letter_follows =
          i + 1 < wide.size() && GetStringTypeW(CT_CTYPE1, &wide[i + 1], 1, &type) && (type & C1_ALPHA);
      lowered[i] = letter_follows ? L'\u03C3' : L'\u03C2';
    }
  }
  return win::to_utf8(lowered);
}

}  // namespace fenwa
