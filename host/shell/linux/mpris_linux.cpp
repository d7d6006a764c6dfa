// Linux media buttons: an MPRIS media player on the session bus, so that the
// desktop's media controls and the keyboard's media keys act on Fenwa. The
// player's Previous, PlayPause, Play, Pause and Next are the three buttons'
// presses; its Can* properties follow whether there is a track and
// PlaybackStatus whether it plays. Without a session bus nothing is shown.
#include <gio/gio.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/app_info.h"
#include "host/desktop/taskbar_backend.h"

namespace fenwa::taskbar {
namespace {

// MPRIS clients discover players by the "org.mpris.MediaPlayer2." prefix and then talk to the
// fixed object path below, so only the last part of this name is free to choose.
constexpr const char* kBusName = "org.mpris.MediaPlayer2.fenwa";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// GDBus checks incoming calls against this description before the handlers see them, so undeclared
// members and wrong argument types are refused there. The order of the two interfaces matters:
// prepare takes the first as the root and the second as the player.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/>
      <arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

// The session bus's address when one is configured. GIO's own lookup would
// fall back to autolaunching a bus daemon, which must not outlive Fenwa.
std::optional<std::string> session_bus_address() {
  // An empty variable counts as unset. The fallback is the "bus" socket in the runtime folder:
  // /run/user/1000 gives "unix:path=/run/user/1000/bus". The error_code overload makes a failed
  // check count as no socket instead of throwing.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
  if (const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR"); runtime_dir && *runtime_dir) {
    const std::filesystem::path socket = std::filesystem::path(runtime_dir) / "bus";
    std::error_code error;
    if (std::filesystem::is_socket(socket, error)) return "unix:path=" + socket.string();
  }
  return std::nullopt;
}

GVariant* empty_string_array() { return g_variant_new_strv(nullptr, 0); }

// prepare connects and publishes the object, add_buttons records the first flags, and
// update_buttons announces later changes. The D-Bus callbacks read the same flags without a lock:
// GDBus delivers them in the main context that was the thread's default when prepare ran, so the
// updates belong on that thread too. The callbacks hold a raw pointer to this object, which is why
// the destructor unregisters them.
class MprisPlayer final : public MediaButtonsBackend {
 public:
  ~MprisPlayer() override { disconnect(); }

  bool prepare() override {
    const auto address = session_bus_address();
    if (!address) return false;
    // A private connection, not GIO's shared one, so disconnect may close it. The message-bus flag
    // makes GIO register with the bus daemon, which has to happen before a name can be owned. The
    // call blocks until connected, and a failure shows only as null.
    connection_ = g_dbus_connection_new_for_address_sync(
        address->c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!connection_) return false;
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The null entry is the property setter; it is not needed because the introspection declares
    // every property read-only.
    static const GDBusInterfaceVTable vtable{&MprisPlayer::on_method_call, &MprisPlayer::on_get_property,
                                             nullptr, {}};
    for (GDBusInterfaceInfo* interface : {node_->interfaces[0], node_->interfaces[1]}) {
      const guint id =
          g_dbus_connection_register_object(connection_, kObjectPath, interface, &vtable, this, nullptr, nullptr);
      // Zero means the registration failed. disconnect then also takes back the first interface if
      // only the second one failed.
      if (id == 0) {
        disconnect();
        return false;
      }
      (interface == node_->interfaces[0] ? root_id_ : player_id_) = id;
    }
    // The name is requested after both interfaces are registered, so a client that sees it appear
    // finds the object in place. The flags let a newly started instance take the name from a
    // running one. The request completes later and has no callbacks, so true here does not mean
    // that the name was obtained.
    owner_id_ = g_bus_own_name_on_connection(
        connection_, kBusName,
        static_cast<GBusNameOwnerFlags>(G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT | G_BUS_NAME_OWNER_FLAGS_REPLACE),
        nullptr, nullptr, nullptr, nullptr);
    return true;
  }

  bool add_buttons(const ThumbButtons& buttons) override {
    // No signal is sent for the initial flags; clients that read the properties get them from
    // here.
    shown_ = buttons.flags;
    return true;
  }

  void update_buttons(const ThumbButtons& buttons) override {
    // Only differences are announced. Going from no track to a playing track yields five entries,
    // PlaybackStatus and the four Can* properties; a pause alone yields one.
    const Flags before = shown_;
    shown_ = buttons.flags;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    if (before.playing != shown_.playing) {
      g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", playback_status());
    }
    if (before.has_track != shown_.has_track) {
      for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause"}) {
        g_variant_builder_add(&changed, "{sv}", name, g_variant_new_boolean(shown_.has_track));
      }
    }
    GVariant* properties = g_variant_builder_end(&changed);
    if (g_variant_n_children(properties) == 0) {
      // The builder's result is a floating reference that nothing has taken over, so it is sunk
      // and then released to free it.
      g_variant_unref(g_variant_ref_sink(properties));
      return;
    }
    // The null destination broadcasts the signal. Its arguments are the interface, the changed
    // properties with their new values, and the names of invalidated ones, here none. The "@" in
    // the format inserts the ready-made variants, whose floating references the new tuple takes
    // over.
    g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(s@a{sv}@as)", kPlayerInterface, properties, empty_string_array()),
                                  nullptr);
  }

 private:
  // Undoes prepare from any stage, since each step checks whether its part exists. The name and
  // the objects go before the connection they belong to. Everything is reset to zero or null, so
  // the destructor may call this again after a failed prepare.
  void disconnect() {
    if (owner_id_) g_bus_unown_name(owner_id_);
    if (root_id_) g_dbus_connection_unregister_object(connection_, root_id_);
    if (player_id_) g_dbus_connection_unregister_object(connection_, player_id_);
    owner_id_ = root_id_ = player_id_ = 0;
    if (node_) g_dbus_node_info_unref(node_);
    node_ = nullptr;
    if (connection_) {
      g_dbus_connection_close_sync(connection_, nullptr, nullptr);
      g_object_unref(connection_);
    }
    connection_ = nullptr;
  }

  // "Stopped" is never reported: without a track that plays, the status is "Paused".
  GVariant* playback_status() const { return g_variant_new_string(shown_.playing ? "Playing" : "Paused"); }

  // Every player method acts like a press of the matching button, and like
  // the disabled buttons nothing acts without a track.
  void call(const char* method) const {
    if (!shown_.has_track) return;
    const std::string name = method;
    if (name == "Next") {
      press_button(kNextButton);
    } else if (name == "Previous") {
      press_button(kPreviousButton);
    } else if (name == "PlayPause" || (name == "Play" && !shown_.playing) ||
               ((name == "Pause" || name == "Stop") && shown_.playing)) {
      press_button(kPlayPauseButton);
    }
  }

  GVariant* property(const std::string& interface, const std::string& name) const {
    if (interface == kRootInterface) {
      if (name == "Identity") return g_variant_new_string(app_info::kName);
      if (name == "DesktopEntry") return g_variant_new_string(app_info::kIdentifier);
      if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return empty_string_array();
      // Also the fallback for the root interface: a newly declared property of another type needs
      // its own branch above, or it would be answered with a boolean of the wrong type. The
      // player's last return works the same way.
      return g_variant_new_boolean(FALSE);  // CanQuit, CanRaise, HasTrackList
    }
    if (name == "PlaybackStatus") return playback_status();
    // An empty dictionary has no children to infer a type from, so the entry type is spelled out.
    if (name == "Metadata") return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
    if (name == "Position") return g_variant_new_int64(0);
    // Equal minimum and maximum rates tell clients that the speed cannot be changed.
    if (name == "Rate" || name == "Volume" || name == "MinimumRate" || name == "MaximumRate") {
      return g_variant_new_double(1.0);
    }
    if (name == "CanSeek") return g_variant_new_boolean(FALSE);
    if (name == "CanControl") return g_variant_new_boolean(TRUE);
    return g_variant_new_boolean(shown_.has_track);  // CanGoNext, CanGoPrevious, CanPlay, CanPause
  }

  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                             const gchar* method, GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
    if (std::string(interface) == kPlayerInterface) static_cast<MprisPlayer*>(self)->call(method);
    // Every call gets an empty reply, even one that did nothing, such as Raise or Quit; without it
    // the caller would wait until its timeout. Null fits because no declared method has output
    // arguments.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                   const gchar* name, GError**, gpointer self) {
    return static_cast<MprisPlayer*>(self)->property(interface, name);
  }

  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  guint root_id_ = 0;
  guint player_id_ = 0;
  guint owner_id_ = 0;
  Flags shown_;
};

}  // namespace

std::unique_ptr<MediaButtonsBackend> make_platform_media_buttons() { return std::make_unique<MprisPlayer>(); }

}  // namespace fenwa::taskbar
