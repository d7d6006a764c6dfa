#include "host/shell/deep_link.h"

#include <glib.h>

namespace fenwa {

std::optional<std::vector<std::string>> startup_deep_links(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& candidate = arguments.front();
  GUri* uri = g_uri_parse(candidate.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const bool ours = g_ascii_strcasecmp(g_uri_get_scheme(uri), kDeepLinkScheme) == 0;
  g_uri_unref(uri);
  if (!ours) return std::nullopt;
  return std::vector<std::string>{candidate};
}

}  // namespace fenwa
