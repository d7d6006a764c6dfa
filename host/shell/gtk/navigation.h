#pragma once
// The navigation policy (host/shell/navigation_policy.h) on a WebKitGTK view:
// refused loads are ignored, window.open makes no view, and a refused or
// failed load elsewhere leaves the page as it was.
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace fenwa {

struct NavigationHandling {
  const char* origin;                                       // the app's
  std::function<void(const std::string& url)> open_outside;  // the system's default handler
};

// `handling` must outlive the view.
void install_navigation_policy(WebKitWebView* view, const NavigationHandling& handling);

}  // namespace fenwa
