#pragma once
// The deep-link component: recognises the start-up deep link on the command
// line and answers the UI's query for it.
#include <optional>
#include <string>
#include <vector>

#include "host/platform/deep_link_handler.h"

namespace fenwa {

inline constexpr const char* kDeepLinkEvent = "deep-link://new-url";

// The start-up deep links: exactly one argument after the program path that
// parses as an absolute URL of the `fenwa` scheme; otherwise nullopt.
std::optional<std::vector<std::string>> startup_deep_links(const std::vector<std::string>& arguments);

}  // namespace fenwa
