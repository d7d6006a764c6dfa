/*
 * Lowercases UTF-8 text with GLib; the string it allocates is copied, then released with g_free.
 */
#include "host/platform/unicode_case.h"

#include <glib.h>

#include <memory>

namespace fenwa {

std::string unicode_lowercase(std::string_view text) {
  std::unique_ptr<char, decltype(&g_free)> lowered(g_utf8_strdown(text.data(), static_cast<gssize>(text.size())),
                                                   &g_free);
  return lowered.get();
}

}  // namespace fenwa
