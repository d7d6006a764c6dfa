/*
 * Checks the number of arguments first, then the scheme, and passes a match on unchanged as a list
 * of one.
 */
#include "host/shell/deep_link.h"

#include "host/platform/uri.h"

namespace fenwa {

std::optional<std::vector<std::string>> startup_deep_links(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return std::nullopt;
  const std::string& candidate = arguments.front();
  if (absolute_uri_scheme(candidate) != kDeepLinkScheme) return std::nullopt;
  return std::vector<std::string>{candidate};
}

}  // namespace fenwa
