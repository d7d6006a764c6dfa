/*
 * Translates WebView2 navigation events into a NavigationRequest, lets follow_navigation decide,
 * and writes the outcome back into the event arguments.
 */
#include "host/shell/webview2/navigation.h"

#include "host/platform/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

// A template because the two event argument types are separate interfaces that both offer get_Uri
// and get_IsUserInitiated.
template <typename Args>
NavigationRequest request_of(Args& args, NavigationTarget target) {
  LPWSTR raw = nullptr;
  BOOL user = FALSE;
  // Starts with an empty address and no click, which is what the policy sees if a getter fails.
  NavigationRequest request{{}, target, false};
  if (SUCCEEDED(args.get_Uri(&raw)) && raw) request.url = win::to_utf8(raw);
  CoTaskMemFree(raw);
  request.user_click = SUCCEEDED(args.get_IsUserInitiated(&user)) && user;
  return request;
}

}  // namespace

void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs& args, NavigationTarget target,
                            const std::string& origin, const OpenOutside& open) {
  if (!follow_navigation(request_of(args, target), origin, open)) args.put_Cancel(TRUE);
}

void on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs& args, const std::string& origin,
                             const OpenOutside& open) {
  // Without this, WebView2 would open a window of its own, whatever the policy decides below.
  args.put_Handled(TRUE);  // never a second web view
  follow_navigation(request_of(args, NavigationTarget::NewWindow), origin, open);
}

}  // namespace fenwa::webview2
