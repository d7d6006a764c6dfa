#include "host/shell/gtk/navigation.h"

#include <string>

#include "host/platform/url_opener.h"

namespace fenwa {
namespace {

bool of_origin(const char* uri, const char* origin) {
  const std::string prefix = std::string(origin) + "/";
  return uri && std::string(uri).rfind(prefix, 0) == 0;
}

// A primary-button click without Meta or Alt on a link that asks for a new
// window (target "_blank", or Ctrl/Shift held): opened outside when its
// scheme allows it.
void open_outside(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) return;
  if (webkit_navigation_action_get_mouse_button(action) != 1) return;
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  if (modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK)) return;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri && is_openable_url(uri)) open_with_default_handler(uri);
}

// Schemes a frame may load; the main frame is further held to the app's origin.
bool loadable_scheme(const char* uri) {
  const char* scheme = g_uri_peek_scheme(uri);  // interned, lower-case
  const std::string name = scheme ? scheme : "";
  return name == "app" || name == "http" || name == "https" || name == "about" || name == "blob" || name == "data";
}

gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer origin) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      open_outside(webkit_navigation_policy_decision_get_navigation_action(navigation));
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (!uri || !loadable_scheme(uri)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
          !of_origin(uri, static_cast<const char*>(origin))) {
        webkit_policy_decision_ignore(decision);  // the main frame stays on the app's origin
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// A refused or failed load elsewhere leaves the page as it was (no error page).
gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer origin) {
  return !of_origin(uri, static_cast<const char*>(origin));
}

}  // namespace

void install_navigation_policy(WebKitWebView* view, const char* origin) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), const_cast<char*>(origin));
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed), const_cast<char*>(origin));
}

}  // namespace fenwa
