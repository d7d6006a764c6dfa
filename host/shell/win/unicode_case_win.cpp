/*
 * Lowercases UTF-8 text by way of UTF-16 with the invariant locale, so the result does not depend
 * on the user's language.
 */
#include "host/shell/unicode_case.h"

#include "host/shell/win/wide_text_win.h"

namespace fenwa {

std::string unicode_lowercase(std::string_view text) {
  const std::wstring wide = win::to_wide(text);
  if (wide.empty()) return {};
  // The null destination makes this call return only the length needed.
  const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()),
                                 nullptr, 0, nullptr, nullptr, 0);
  std::wstring lowered(static_cast<std::size_t>(size), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), static_cast<int>(wide.size()), lowered.data(),
                size, nullptr, nullptr, 0);
  return win::to_utf8(lowered);
}

}  // namespace fenwa
