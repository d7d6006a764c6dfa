#include "host/platform/deep_link_handler.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <string>

#include "host/app_info.h"

namespace fenwa {
namespace {

std::string content_type() { return std::string("x-scheme-handler/") + kDeepLinkScheme; }
std::string desktop_id() { return std::string(app_info::kIdentifier) + ".desktop"; }

}  // namespace

bool register_deep_link_handler() {
  GDesktopAppInfo* app = g_desktop_app_info_new(desktop_id().c_str());
  if (!app) return false;
  const gboolean done = g_app_info_set_as_default_for_type(G_APP_INFO(app), content_type().c_str(), nullptr);
  g_object_unref(app);
  return done;
}

// The user's default goes; and since the desktop entry still names the
// scheme, the database lists it as a removed association of the user's.
void unregister_deep_link_handler() {
  g_app_info_reset_type_associations(content_type().c_str());
  GDesktopAppInfo* app = g_desktop_app_info_new(desktop_id().c_str());
  if (!app) return;
  g_app_info_remove_supports_type(G_APP_INFO(app), content_type().c_str(), nullptr);
  g_object_unref(app);
}

bool is_deep_link_handler_registered() {
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme(kDeepLinkScheme);
  if (!handler) return false;
  const char* id = g_app_info_get_id(handler);
  const bool ours = id && desktop_id() == id;
  g_object_unref(handler);
  return ours;
}

}  // namespace fenwa
