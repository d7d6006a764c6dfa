#pragma once
// Parsing of URIs (RFC 3986) where the host needs more than a prefix check.
#include <optional>
#include <string>

namespace fenwa {

// The scheme, in lower case, of `text` when all of it parses as an absolute
// URI; otherwise nullopt.
std::optional<std::string> absolute_uri_scheme(const std::string& text);

}  // namespace fenwa
