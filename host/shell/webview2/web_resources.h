#pragma once
// The embedded UI under the app's secure origin on WebView2: requests of
// https://fenwa.localhost are intercepted (WebResourceRequested) and answered
// as the app scheme answers them (host/shell/app_scheme.h): the files, the
// entry page with the content security policy header and the per-start nonce.
#include <windows.h>

#include <WebView2.h>

#include "host/shell/app_scheme.h"

namespace fenwa::webview2 {

inline constexpr const char* kWebViewOrigin = "https://fenwa.localhost";

// Answers one WebResourceRequested event with a response made by `environment`.
void on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs& args, ICoreWebView2Environment& environment,
                               const AppSchemeContent& content);

}  // namespace fenwa::webview2
