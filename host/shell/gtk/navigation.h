#pragma once
// The navigation policy (host/shell/navigation_policy.h) on a WebKitGTK view:
// refused loads are ignored, and a refused or failed load elsewhere leaves the page as it was.
#include <webkit2/webkit2.h>

namespace fenwa {

// `origin` must outlive the view.
void install_navigation_policy(WebKitWebView* view, const char* origin);

}  // namespace fenwa
