#include "host/platform/url_opener.h"

#include <cctype>

namespace fenwa {

bool is_openable_url(const std::string& url) {
  // The scheme: a letter, then letters, digits, "+", "-" or ".", up to the first ":".
  std::string name;
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == ':') break;
    const bool allowed = std::isalpha(byte) || (!name.empty() && (std::isdigit(byte) || c == '+' || c == '-' || c == '.'));
    if (!allowed) return false;
    name += static_cast<char>(std::tolower(byte));
  }
  if (name.size() == url.size()) return false;  // no ":"
  return name == "http" || name == "https" || name == "mailto" || name == "tel";
}

}  // namespace fenwa
