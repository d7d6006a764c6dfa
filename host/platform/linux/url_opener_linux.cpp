/*
 * Hands a URL to the desktop's default application through GIO and answers GLib's message when the
 * launch fails.
 */
#include "host/platform/url_opener.h"

#include <gio/gio.h>

namespace fenwa {

std::string open_with_default_handler(const std::string& url) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return {};
  std::string text = error ? error->message : "cannot open the address";
  if (error) g_error_free(error);
  return text;
}

}  // namespace fenwa
