/*
 * Decides whether a web view may load an address and whether it goes to the system's default
 * handler instead. decide_navigation makes the choice without side effects; follow_navigation acts
 * on it and returns whether the view should load. Handing an address outside takes both a user
 * click and an openable address.
 */
#include "host/shell/navigation_policy.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "host/platform/url_opener.h"

namespace fenwa {
namespace {

std::string scheme_of(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  // Schemes are case-insensitive, so "HTTPS:" must match "https". The unsigned char parameter
  // matters because tolower is undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

bool loadable_in_frame(const std::string& url) {
  static constexpr std::array<std::string_view, 6> schemes{"app", "http", "https", "about", "blob", "data"};
  const std::string scheme = scheme_of(url);
  return std::find(schemes.begin(), schemes.end(), scheme) != schemes.end();
}

// Any address of the origin, with or without a path.
bool at_origin(const std::string& url, const std::string& origin) {
  if (url.compare(0, origin.size(), origin) != 0) return false;
  return url.size() == origin.size() || std::string_view("/?#").find(url[origin.size()]) != std::string_view::npos;
}

}  // namespace

NavigationDecision decide_navigation(const NavigationRequest& request, const std::string& app_origin) {
  const bool outside = request.user_click && is_openable_url(request.url);
  switch (request.target) {
    // A new window is never loaded; a clicked link to the app's own origin is not handed outside
    // either.
    case NavigationTarget::NewWindow: return {false, outside && !at_origin(request.url, app_origin)};
    case NavigationTarget::Frame: return {loadable_in_frame(request.url), false};
    case NavigationTarget::TopFrame:
      if (is_page_of(request.url, app_origin)) return {true, false};
      return {false, outside};
  }
  return {};
}

bool follow_navigation(const NavigationRequest& request, const std::string& app_origin,
                       const std::function<void(const std::string& url)>& open_outside) {
  const NavigationDecision decision = decide_navigation(request, app_origin);
  if (decision.open_outside) open_outside(request.url);
  return decision.load;
}

bool is_page_of(const std::string& url, const std::string& origin) {
  return url.size() > origin.size() && url.compare(0, origin.size(), origin) == 0 && url[origin.size()] == '/';
}

bool arrived_unasked(const std::string& url, const std::string& app_origin) {
  return !is_page_of(url, app_origin) && url.rfind("about:", 0) == 0;
}

}  // namespace fenwa
