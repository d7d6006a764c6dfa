#pragma once
// The app's own origin, app://localhost, and what it answers: the embedded UI
// files, to GET requests for the host localhost only. Every answer is
// `Cache-Control: no-cache` (a new build's files replace the old at once);
// the entry page gets its script elements' nonce and the content security
// policy. A backend whose engine cannot send response headers puts the policy
// into the entry page as a meta http-equiv element instead.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/shell/embedded_files.h"

namespace fenwa {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

struct AppSchemeContent {
  std::span<const EmbeddedFile> files;
  std::string content_security_policy;  // for the entry page
  std::string script_nonce;             // set on the entry page's script elements
  bool headers_reach_page = true;       // false: the policy goes into the entry page
};

struct AppSchemeRequest {
  std::string_view method;  // "GET", ...
  std::string_view host;    // the URL's host
  std::string_view path;    // the URL's path
};

struct AppSchemeAnswer {
  int status = 200;  // 200, 403 (not GET, or another host), 404
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

AppSchemeAnswer answer_app_request(const AppSchemeContent& content, const AppSchemeRequest& request);

// `html` with the policy as a meta element before its first script or style sheet.
std::string with_policy_meta(const std::string& html, const std::string& policy);

}  // namespace fenwa
