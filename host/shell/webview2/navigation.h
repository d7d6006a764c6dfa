#pragma once
// The navigation policy (host/shell/navigation_policy.h) on WebView2's
// navigation events: a navigation the policy does not load is cancelled, a
// new window never opens, and an address the policy sends outside goes to
// `open` (the system's default handler).
#include <windows.h>

#include <WebView2.h>

#include <functional>
#include <string>

#include "host/shell/navigation_policy.h"

namespace fenwa::webview2 {

using OpenOutside = std::function<void(const std::string& url)>;

// NavigationStarting (`target` TopFrame) and FrameNavigationStarting (Frame).
void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs& args, NavigationTarget target,
                            const std::string& origin, const OpenOutside& open);
void on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs& args, const std::string& origin,
                             const OpenOutside& open);

}  // namespace fenwa::webview2
