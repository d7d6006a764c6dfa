#include "host/shell/webview2/navigation.h"

#include "host/shell/content_policy.h"
#include "host/shell/url_opener.h"
#include "host/shell/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

std::string take(LPWSTR text) {
  std::string value = text ? win::to_utf8(text) : std::string();
  CoTaskMemFree(text);
  return value;
}

void apply(NavigationDecision decision, const std::string& uri, const OpenOutside& open) {
  if (decision == NavigationDecision::open_outside) open(uri);
}

}  // namespace

NavigationDecision decide_navigation(const std::string& uri, const std::string& origin, bool new_window,
                                     bool user_initiated) {
  const bool own = uri == "about:blank" || origin_of(uri) == origin;
  if (own) return new_window ? NavigationDecision::refuse : NavigationDecision::allow;
  if (user_initiated && is_openable_url(uri)) return NavigationDecision::open_outside;
  return NavigationDecision::refuse;
}

void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs& args, const std::string& origin,
                            const OpenOutside& open) {
  LPWSTR raw = nullptr;
  BOOL user = FALSE;
  const std::string uri = SUCCEEDED(args.get_Uri(&raw)) ? take(raw) : std::string();
  if (FAILED(args.get_IsUserInitiated(&user))) user = FALSE;
  const NavigationDecision decision = decide_navigation(uri, origin, false, user != FALSE);
  if (decision == NavigationDecision::allow) return;
  args.put_Cancel(TRUE);
  apply(decision, uri, open);
}

void on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs& args, const std::string& origin,
                             const OpenOutside& open) {
  LPWSTR raw = nullptr;
  BOOL user = FALSE;
  const std::string uri = SUCCEEDED(args.get_Uri(&raw)) ? take(raw) : std::string();
  if (FAILED(args.get_IsUserInitiated(&user))) user = FALSE;
  args.put_Handled(TRUE);  // never a second web view
  apply(decide_navigation(uri, origin, true, user != FALSE), uri, open);
}

}  // namespace fenwa::webview2
