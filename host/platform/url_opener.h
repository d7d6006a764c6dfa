#pragma once
#include <string>

namespace fenwa {

// Whether `url` may leave the web view for the system's default handler:
// http, https, mailto and tel addresses only.
bool is_openable_url(const std::string& url);

// Opens `url` with the system's default handler (never through a shell).
// Answers the system's error text, or an empty string on success.
std::string open_with_default_handler(const std::string& url);

}  // namespace fenwa
