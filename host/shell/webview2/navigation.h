#pragma once
// The web view's navigation and new-window policy: the top frame stays on the
// app's origin; a page that asks to go elsewhere, or to open a new window,
// stays as it is, and an http, https, mailto or tel address the user asked
// for opens in the system's default handler instead.
#include <windows.h>

#include <WebView2.h>

#include <functional>
#include <string>

namespace fenwa::webview2 {

enum class NavigationDecision { allow, refuse, open_outside };

// What happens to a top-frame navigation, or (`new_window`) to a request for a
// new window, to `uri`, asked for by the user or not.
NavigationDecision decide_navigation(const std::string& uri, const std::string& origin, bool new_window,
                                     bool user_initiated);

// Opens an address with the system's default handler.
using OpenOutside = std::function<void(const std::string& url)>;

void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs& args, const std::string& origin,
                            const OpenOutside& open);
void on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs& args, const std::string& origin,
                             const OpenOutside& open);

}  // namespace fenwa::webview2
