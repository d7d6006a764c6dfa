// Song notifications through org.freedesktop.Notifications: one Notify call
// per song, replacing the one shown before (its id from the last answer).
// Calls never wait: the answer comes back on the main loop, and an answer of
// the wrong shape, an error or no answer within 5 s is ignored.
#include <gio/gio.h>

#include <memory>
#include <string>

#include "host/app_info.h"
#include "host/desktop/notification_backend.h"
#include "host/platform/linux/session_bus_linux.h"

namespace fenwa::presence {
namespace {

constexpr int kCallTimeoutMs = 5000;
constexpr int kShownMs = 6000;

// The body is markup for servers that support it: the artist's name shown as it is.
std::string escaped(const std::string& text) {
  gchar* markup = g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size()));
  std::string result(markup);
  g_free(markup);
  return result;
}

class FreedesktopNotifications final : public NotificationBackend {
 public:
  ~FreedesktopNotifications() override {
    if (connection_) g_object_unref(connection_);
  }

  void show(const SongNotice& notice) override {
    if (!connect()) return;
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(app_info::kIdentifier));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(0));
    g_variant_builder_add(&hints, "{sv}", "transient", g_variant_new_boolean(TRUE));
    if (!notice.artwork.empty()) {
      g_variant_builder_add(&hints, "{sv}", "image-path", g_variant_new_string(notice.artwork.c_str()));
    }
    const std::string body = escaped(notice.artist);
    // The answer may come after this backend is gone: it only reaches the shared id.
    g_dbus_connection_call(connection_, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify",
                           g_variant_new("(susssasa{sv}i)", app_info::kName, *last_id_, app_info::kIdentifier,
                                         notice.title.c_str(), body.c_str(), nullptr, &hints, kShownMs),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr,
                           &FreedesktopNotifications::on_reply, new std::shared_ptr<guint32>(last_id_));
  }

 private:
  bool connect() {
    if (connection_ && !g_dbus_connection_is_closed(connection_)) return true;
    if (connection_) g_object_unref(connection_);
    connection_ = connect_session_bus();
    *last_id_ = 0;
    return connection_ != nullptr;
  }

  static void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<guint32>> last_id(static_cast<std::shared_ptr<guint32>*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (!reply) {
      g_error_free(error);  // no service, a refusal, no answer in time: the next song tries again
      return;
    }
    g_variant_get(reply, "(u)", last_id->get());
    g_variant_unref(reply);
  }

  GDBusConnection* connection_ = nullptr;
  // The id of the notification shown last, which the next one replaces.
  std::shared_ptr<guint32> last_id_ = std::make_shared<guint32>(0);
};

}  // namespace

std::unique_ptr<NotificationBackend> make_platform_notifications() {
  return std::make_unique<FreedesktopNotifications>();
}

}  // namespace fenwa::presence
