#include "host/shell/webview2/navigation.h"

#include "host/platform/win/wide_text_win.h"

namespace fenwa::webview2 {
namespace {

template <typename Args>
NavigationRequest request_of(Args& args, NavigationTarget target) {
  LPWSTR raw = nullptr;
  BOOL user = FALSE;
  NavigationRequest request{{}, target, false};
  if (SUCCEEDED(args.get_Uri(&raw)) && raw) request.url = win::to_utf8(raw);
  CoTaskMemFree(raw);
  request.user_click = SUCCEEDED(args.get_IsUserInitiated(&user)) && user;
  return request;
}

}  // namespace

void on_navigation_starting(ICoreWebView2NavigationStartingEventArgs& args, NavigationTarget target,
                            const std::string& origin, const OpenOutside& open) {
  const NavigationRequest request = request_of(args, target);
  const NavigationDecision decision = decide_navigation(request, origin);
  if (!decision.load) args.put_Cancel(TRUE);
  if (decision.open_outside) open(request.url);
}

void on_new_window_requested(ICoreWebView2NewWindowRequestedEventArgs& args, const std::string& origin,
                             const OpenOutside& open) {
  const NavigationRequest request = request_of(args, NavigationTarget::NewWindow);
  args.put_Handled(TRUE);  // never a second web view
  if (decide_navigation(request, origin).open_outside) open(request.url);
}

}  // namespace fenwa::webview2
