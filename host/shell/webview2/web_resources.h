#pragma once
// The embedded UI under the app's secure origin (https://fenwa.localhost):
// WebResourceRequested answers every request of that origin from the
// embedded files; the entry page carries the content security policy header
// and its script elements the per-start nonce.
#include <windows.h>

#include <WebView2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/shell/embedded_files.h"

namespace fenwa::webview2 {

inline constexpr const char* kAppOrigin = "https://fenwa.localhost";

struct AppContent {
  std::function<std::optional<ServedFile>(std::string_view path)> find;  // an embedded file by absolute path
  std::string content_security_policy;                                   // for the entry page
  std::string script_nonce;                                              // set on the entry page's scripts
};

struct WebResource {
  int status = 404;
  std::string reason;
  std::string headers;  // "Name: value" lines joined by CRLF
  std::string body;
};

// The answer to a request for `uri` of the app's origin.
WebResource app_resource(const std::string& uri, const AppContent& content);

// Answers one WebResourceRequested event (filtered to the app's origin) with
// a response made by `environment`.
void on_web_resource_requested(ICoreWebView2WebResourceRequestedEventArgs& args, ICoreWebView2Environment& environment,
                               const AppContent& content);

}  // namespace fenwa::webview2
