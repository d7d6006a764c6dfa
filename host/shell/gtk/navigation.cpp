#include "host/shell/gtk/navigation.h"

#include <string>

#include "host/shell/navigation_policy.h"

namespace fenwa {
namespace {

// One view's navigation: the shell's handling and the user's clicks on the view.
struct ViewNavigation {
  const NavigationHandling& handling;
  UserClicks clicks;
  std::string last_page;  // the app's page the top frame last showed
};

// A primary-button click without Meta or Alt (a script's own click has no button).
bool primary_click(guint button, guint modifiers) {
  return button == 1 && (modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK)) == 0;
}

gboolean button_released(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (primary_click(event->button, event->state)) static_cast<ViewNavigation*>(data)->clicks.clicked();
  return FALSE;
}

// A host event's script counts as a user gesture in WebKit: what the view saw decides.
NavigationRequest request_of(WebKitNavigationAction* action, NavigationTarget target, const UserClicks& clicks) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool clicked = primary_click(webkit_navigation_action_get_mouse_button(action),
                                     webkit_navigation_action_get_modifiers(action)) ||
                       (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                        clicks.just_clicked());
  return {uri ? uri : "", target, clicked};
}

// WebKit asks before each navigation, without telling whether it is the top
// frame's or a frame's inside it: a link the user clicks is decided as the top
// frame's (where the app's links are), any other navigation as a frame's; the
// top frame is then held to the app's origin when its response comes (and
// about:blank, which has none, when it is shown: load_changed). A link
// that opens a new window asks here too; window.open asks through "create".
gboolean decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  const auto& view = *static_cast<const ViewNavigation*>(data);
  const NavigationHandling& handling = view.handling;
  bool load = true;
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      NavigationRequest request = request_of(action, NavigationTarget::NewWindow, view.clicks);
      if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        request.target = request.user_click && webkit_navigation_action_get_navigation_type(action) ==
                                                   WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
                             ? NavigationTarget::TopFrame
                             : NavigationTarget::Frame;
      }
      load = follow_navigation(request, handling.origin, handling.open_outside);
      break;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
      load = follow_navigation({uri ? uri : "", NavigationTarget::TopFrame, false}, handling.origin,
                               handling.open_outside);
      break;
    }
    default:
      return FALSE;
  }
  if (load) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open: never a second view.
GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  const auto& view = *static_cast<const ViewNavigation*>(data);
  follow_navigation(request_of(action, NavigationTarget::NewWindow, view.clicks), view.handling.origin,
                    view.handling.open_outside);
  return nullptr;
}

// A refused or failed load elsewhere leaves the page as it was (no error page).
gboolean load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer data) {
  return !uri || !is_page_of(uri, static_cast<const ViewNavigation*>(data)->handling.origin);
}

// A top frame taken where no decision was asked for goes back to the app's page.
void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto& navigation = *static_cast<ViewNavigation*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string shown = uri ? uri : "";
  if (is_page_of(shown, navigation.handling.origin)) {
    navigation.last_page = shown;
  } else if (arrived_unasked(shown, navigation.handling.origin) && !navigation.last_page.empty()) {
    webkit_web_view_load_uri(view, navigation.last_page.c_str());
  }
}

}  // namespace

void install_navigation_policy(WebKitWebView* view, const NavigationHandling& handling) {
  auto* data = new ViewNavigation{handling, {}, {}};
  g_object_set_data_full(G_OBJECT(view), "fenwa-navigation", data,
                         [](gpointer state) { delete static_cast<ViewNavigation*>(state); });
  g_signal_connect(view, "button-release-event", G_CALLBACK(button_released), data);
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide), data);
  g_signal_connect(view, "create", G_CALLBACK(create), data);
  g_signal_connect(view, "load-failed", G_CALLBACK(load_failed), data);
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), data);
}

}  // namespace fenwa
