#pragma once
// Navigation policy of the main web view: it never leaves the app's origin,
// and link clicks meant for a new window go to the system's default handler.
#include <webkit2/webkit2.h>

namespace fenwa {

// `origin` must outlive the view.
void install_navigation_policy(WebKitWebView* view, const char* origin);

}  // namespace fenwa
