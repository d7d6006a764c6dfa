#include "host/platform/uri.h"

#include <glib.h>

namespace fenwa {

std::optional<std::string> absolute_uri_scheme(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  std::string scheme = g_uri_get_scheme(uri);  // GLib keeps it in lower case
  g_uri_unref(uri);
  return scheme;
}

}  // namespace fenwa
