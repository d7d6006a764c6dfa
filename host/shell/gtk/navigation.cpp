#include "host/shell/gtk/navigation.h"

#include <string>

#include "host/shell/navigation_policy.h"

namespace fenwa {
namespace {

bool of_origin(const char* uri, const char* origin) {
  const std::string prefix = std::string(origin) + "/";
  return uri && std::string(uri).rfind(prefix, 0) == 0;
}

// A primary-button click without Meta or Alt on a link.
bool user_click(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return false;
  if (webkit_navigation_action_get_mouse_button(action) != 1) return false;
  return (webkit_navigation_action_get_modifiers(action) & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK)) == 0;
}

// WebKit asks three times: for a new window; for every navigation before its
// frame is known (held to the frames' schemes); and for the main frame's
// response (held to the app's origin).
gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const auto& handling = *static_cast<const NavigationHandling*>(data);
  NavigationRequest request;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
      request = {uri ? uri : "", new_window ? NavigationTarget::NewWindow : NavigationTarget::Frame,
                 new_window && user_click(action)};
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      request = {uri ? uri : "", NavigationTarget::TopFrame, false};
      break;
    }
    default:
      return FALSE;
  }
  const NavigationDecision answer = decide_navigation(request, handling.origin);
  if (answer.open_outside) handling.open_outside(request.url);
  if (answer.load) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A refused or failed load elsewhere leaves the page as it was (no error page).
gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer data) {
  return !of_origin(uri, static_cast<const NavigationHandling*>(data)->origin);
}

}  // namespace

void install_navigation_policy(WebKitWebView* view, const NavigationHandling& handling) {
  auto* data = const_cast<NavigationHandling*>(&handling);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), data);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed), data);
}

}  // namespace fenwa
