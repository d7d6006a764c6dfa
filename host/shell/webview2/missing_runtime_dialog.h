#pragma once
// The task dialog shown when no WebView2 runtime is installed for this user.
#include <string>

namespace fenwa::webview2 {

inline constexpr const char* kRuntimeDownloadPage = "https://developer.microsoft.com/microsoft-edge/webview2/";

// The dialog's text: what is missing, where to get it (a link), and why an
// installed runtime may still not count.
std::string missing_runtime_text();

// Shows the dialog titled "Error" with the error icon and OK, and returns when
// it is closed. The link opens in the system's browser.
void show_missing_runtime_dialog();

}  // namespace fenwa::webview2
