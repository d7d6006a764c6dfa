#pragma once
// Where a web view may go. The top frame stays on the app's origin; a frame
// inside it may load the app's, web, about:, blob: and data: addresses; no new
// window opens in the app. A link the user clicks (primary button, without
// Alt or Meta) that leaves the app, or asks for a new window, goes to the
// system's default handler when its scheme may be opened there and it is not
// the app's own address (an https origin, on WebView2).
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace fenwa {

enum class NavigationTarget {
  TopFrame,   // the page itself
  Frame,      // a frame inside the page (or a load whose frame the engine does not tell yet)
  NewWindow,  // target "_blank", window.open, a modifier-click
};

struct NavigationRequest {
  std::string url;
  NavigationTarget target = NavigationTarget::TopFrame;
  bool user_click = false;  // a link the user clicked
};

struct NavigationDecision {
  bool load = false;          // the web view goes on loading it
  bool open_outside = false;  // hand the address to the system's default handler
  bool operator==(const NavigationDecision&) const = default;
};

NavigationDecision decide_navigation(const NavigationRequest& request, const std::string& app_origin);

// What a backend does with the decision: the address goes to `open_outside`
// where the decision says so; answers whether the web view loads it.
bool follow_navigation(const NavigationRequest& request, const std::string& app_origin,
                       const std::function<void(const std::string& url)>& open_outside);

// The engines tell a script's navigation or window.open, run from a host
// event's handler, from the user's own: a backend notes the user's
// primary-button clicks (without Alt or Meta) on its view, and a link click or
// window.open counts as the user's only just after one.
class UserClicks {
 public:
  void clicked() { last_ = std::chrono::steady_clock::now(); }
  bool just_clicked() const { return last_ && std::chrono::steady_clock::now() - *last_ < std::chrono::seconds(1); }

 private:
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// Whether `url` is a page of `origin`: the origin, then a path.
bool is_page_of(const std::string& url, const std::string& origin);

// Whether the top frame, now showing `url`, got there without a navigation
// decision: a script can take it to about:blank, which neither Linux engine
// asks about. The backend then loads the window's last page of the app again.
bool arrived_unasked(const std::string& url, const std::string& app_origin);

}  // namespace fenwa
