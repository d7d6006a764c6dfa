// Linux media buttons: an MPRIS media player on the session bus, so that the
// desktop's media controls and the keyboard's media keys act on Fenwa. The
// player's Previous, PlayPause, Play, Pause and Next are the three buttons'
// presses; PlaybackStatus follows whether a song is loaded and plays; the
// song's metadata, position, volume and the queue's Can* come from the UI's
// now-playing reports. Seek and SetPosition reach the UI as "media-seek",
// Volume as "media-volume"; Raise shows the window, Quit closes it. Without a session bus
// nothing is shown.
#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/app_info.h"
#include "host/desktop/taskbar_backend.h"
#include "host/platform/linux/session_bus_linux.h"

namespace fenwa::taskbar {
namespace {

// Desktops find players by the prefix "org.mpris.MediaPlayer2.", so only the last part may be
// chosen freely.
constexpr const char* kBusName = "org.mpris.MediaPlayer2.fenwa";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

// The order matters: prepare() takes the first interface as the root and the second as the player.
// GDBus checks requests against this text before calling the handlers, so a member missing here
// never reaches them, and one added here also needs a branch in call(), on_method_call() or
// property().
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
    <property name="Volume" type="d" access="readwrite"/>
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
GVariant* empty_string_array() { return g_variant_new_strv(nullptr, 0); }

// The path MPRIS reserves for "no track".
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The song's object path: its id with every byte outside [A-Za-z0-9] written
// as _XX, so that any id makes a valid path.
std::string track_path(const std::string& id) {
  // An object path may not end in a slash, so an empty id cannot simply be appended.
  if (id.empty()) return kNoTrack;
  std::string path = "/com/quelmint/fenwa/track/";
  // Read as unsigned so that a byte above 0x7F still prints as two digits. The id "a-1" ends the
  // path as "a_2D1"; an underscore becomes "_5F", so two different ids never share a path.
  for (const unsigned char c : id) {
    if (g_ascii_isalnum(c)) {
      path += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "_%02X", c);
      path += escaped;
    }
  }
  return path;
}

// MPRIS counts time in whole microseconds: 1.5 s becomes 1500000, and any smaller fraction is cut
// off.
std::int64_t microseconds(double seconds) { return static_cast<std::int64_t>(seconds * 1e6); }

// Answers the bus from two pieces of state: shown_, the button flags, and song_, the last
// now-playing report. Property reads compute their values from these on demand, while the update
// methods compare old and new state and signal the differences. Requests from the bus do not
// change either one; they go to the UI as presses or requests, and the state follows when the UI
// reports back. The updates use connection_, so prepare() must have succeeded before them.
class MprisPlayer final : public MediaButtonsBackend {
 public:
  ~MprisPlayer() override { disconnect(); }

  // Registers both interfaces first and asks for the bus name last, so a client that sees the name
  // appear finds the object already in place. On failure everything set up so far is undone.
  bool prepare() override {
    connection_ = connect_session_bus();
    if (!connection_) return false;
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable{&MprisPlayer::on_method_call, &MprisPlayer::on_get_property,
                                             &MprisPlayer::on_set_property, {}};
    for (GDBusInterfaceInfo* interface : {node_->interfaces[0], node_->interfaces[1]}) {
      const guint id =
          g_dbus_connection_register_object(connection_, kObjectPath, interface, &vtable, this, nullptr, nullptr);
      // An id of 0 means the registration failed. The root interface may already be registered by
      // then, which disconnect() handles.
      if (id == 0) {
        disconnect();
        return false;
      }
      (interface == node_->interfaces[0] ? root_id_ : player_id_) = id;
    }
    // Takes the name over from an owner that permits it, and lets a later copy do the same to this
    // one. No callbacks are passed, so the result of the request does not affect the return value.
    owner_id_ = g_bus_own_name_on_connection(
        connection_, kBusName,
        static_cast<GBusNameOwnerFlags>(G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT | G_BUS_NAME_OWNER_FLAGS_REPLACE),
        nullptr, nullptr, nullptr, nullptr);
    return true;
  }

  // Only stores the starting flags; no change signal is sent for them.
  bool add_buttons(const ThumbButtons& buttons) override {
    shown_ = buttons.flags;
    return true;
  }

  void update_buttons(const ThumbButtons& buttons) override {
    const Flags before = shown_;
    if (before.playing != buttons.flags.playing) {
      // The position runs on from here at the new pace.
      const auto now = std::chrono::steady_clock::now();
      // The time up to now has to be counted with the old flag, so this runs before shown_ is
      // replaced. Position and time stamp are renewed together, since one is meaningless without
      // the other.
      song_.position = position_at(song_, before.playing, now);
      song_.reported = now;
    }
    // Must come before the values below are built, because playback_status() and property() read
    // shown_.
    shown_ = buttons.flags;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    if (before.playing != shown_.playing || before.has_track != shown_.has_track) {
      g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", playback_status());
    }
    // property() makes all five depend on has_track, so they are sent again together when a song
    // is loaded or unloaded.
    if (before.has_track != shown_.has_track) {
      for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}) {
        g_variant_builder_add(&changed, "{sv}", name, property(kPlayerInterface, name));
      }
    }
    emit_changed(changed);
  }

  void update_now_playing(const NowPlaying& song, bool seeked) override {
    const NowPlaying before = song_;
    // Stored before the signal is built: metadata() and property() read song_, and `before` keeps
    // the old values for comparison.
    song_ = song;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    if (before.track_id != song.track_id || before.title != song.title || before.artist != song.artist ||
        before.album != song.album || before.artwork_url != song.artwork_url || before.duration != song.duration) {
      // Metadata is a single property, so a change in one field sends the whole dictionary.
      g_variant_builder_add(&changed, "{sv}", "Metadata", metadata());
    }
    if (before.can_go_next != song.can_go_next) {
      // Goes through property() instead of using the song's own flag, since without a track the
      // answer is false whatever the song says.
      g_variant_builder_add(&changed, "{sv}", "CanGoNext", property(kPlayerInterface, "CanGoNext"));
    }
    if (before.can_go_previous != song.can_go_previous) {
      g_variant_builder_add(&changed, "{sv}", "CanGoPrevious", property(kPlayerInterface, "CanGoPrevious"));
    }
    // Only crossing zero changes CanSeek: a duration going from 0 to 180 is signalled here, one
    // from 180 to 200 is not.
    if ((before.duration > 0) != (song.duration > 0)) {
      g_variant_builder_add(&changed, "{sv}", "CanSeek", property(kPlayerInterface, "CanSeek"));
    }
    if (before.volume != song.volume) {
      g_variant_builder_add(&changed, "{sv}", "Volume", g_variant_new_double(song.volume));
    }
    emit_changed(changed);
    // Clients advance the position themselves between reads, so an ordinary report sends no signal
    // for it and only a jump is announced.
    if (seeked) {
      g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, kPlayerInterface, "Seeked",
                                    g_variant_new("(x)", microseconds(song.position)), nullptr);
    }
  }

 private:
  // Sends PropertiesChanged for the player's properties in `changed`, if any.
  void emit_changed(GVariantBuilder& changed) {
    // The builder's result is a floating reference. g_variant_new() below takes it over; on the
    // early return it has to be sunk and released by hand or it would leak.
    GVariant* properties = g_variant_builder_end(&changed);
    if (g_variant_n_children(properties) == 0) {
      g_variant_unref(g_variant_ref_sink(properties));
      return;
    }
    // The last argument lists properties whose values clients must fetch again; it is empty
    // because the new values are sent along.
    g_dbus_connection_emit_signal(connection_, nullptr, kObjectPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(s@a{sv}@as)", kPlayerInterface, properties, empty_string_array()),
                                  nullptr);
  }

  // Releases whatever exists, so it also works after a half-finished prepare(). Resetting the ids
  // and pointers makes a second call, such as the destructor's after a failed prepare(), do
  // nothing. The handlers hold a raw `this`, so the objects must be unregistered before the player
  // goes away. The connection is closed, not just released, so it must not be one that others
  // still use.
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

  // has_track is tested first: without a track the status is "Stopped" even if `playing` is set.
  GVariant* playback_status() const {
    return g_variant_new_string(!shown_.has_track ? "Stopped" : shown_.playing ? "Playing" : "Paused");
  }

  // Without a song the dictionary holds only the track id, set to the reserved "no track" path. An
  // unknown length, album or artwork is left out rather than sent empty. GVariant strings must be
  // valid UTF-8, so the song's texts have to be as well.
  GVariant* metadata() const {
    GVariantBuilder entries;
    g_variant_builder_init(&entries, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&entries, "{sv}", "mpris:trackid",
                          g_variant_new_object_path(track_path(song_.track_id).c_str()));
    if (!song_.track_id.empty()) {
      if (song_.duration > 0) {
        g_variant_builder_add(&entries, "{sv}", "mpris:length", g_variant_new_int64(microseconds(song_.duration)));
      }
      g_variant_builder_add(&entries, "{sv}", "xesam:title", g_variant_new_string(song_.title.c_str()));
      // The artist property is a list of strings. The explicit count makes it empty for a song
      // without an artist, instead of a list with one empty name.
      const char* artists[] = {song_.artist.c_str(), nullptr};
      g_variant_builder_add(&entries, "{sv}", "xesam:artist", g_variant_new_strv(artists, song_.artist.empty() ? 0 : 1));
      if (!song_.album.empty()) {
        g_variant_builder_add(&entries, "{sv}", "xesam:album", g_variant_new_string(song_.album.c_str()));
      }
      if (!song_.artwork_url.empty()) {
        g_variant_builder_add(&entries, "{sv}", "mpris:artUrl", g_variant_new_string(song_.artwork_url.c_str()));
      }
    }
    return g_variant_builder_end(&entries);
  }

  // Uses the steady clock, the same one update_buttons() stamps with, so setting the system time
  // does not shift the position.
  double position_now() const { return position_at(song_, shown_.playing, std::chrono::steady_clock::now()); }
  bool can_seek() const { return shown_.has_track && song_.duration > 0; }

  // Seek by `offset` microseconds: before the start goes to the start, past
  // the end moves to the next song.
  void seek_by(std::int64_t offset) const {
    if (!can_seek()) return;
    // In a 180 s song at 170 s, an offset of 15000000 gives 185 and presses Next, while -200000000
    // gives -30 and goes to 0. Landing exactly on the end counts as past it, and without a next
    // song nothing happens.
    const double target = position_now() + static_cast<double>(offset) / 1e6;
    if (target >= song_.duration) {
      if (song_.can_go_next) press_button(kNextButton);
      return;
    }
    request_seek(target < 0 ? 0 : target);
  }

  // SetPosition: only for the loaded song and a position within it.
  void set_position(const std::string& track, std::int64_t position) const {
    // The track is compared because a client may still mean the song before this one. The limit is
    // compared in microseconds, the unit in which the length was published: for 180 s, 180000000
    // is accepted and 180000001 is ignored.
    if (!can_seek() || track != track_path(song_.track_id) || position < 0 ||
        position > microseconds(song_.duration)) {
      return;
    }
    request_seek(static_cast<double>(position) / 1e6);
  }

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
      // The button is a toggle, so Play is let through only while paused, and Pause and Stop only
      // while playing; otherwise Play would pause a running song. Stop thus acts as a pause.
      // OpenUri also arrives in this method and matches no branch.
      press_button(kPlayPauseButton);
    }
  }

  // Serves both reads from the bus and the change signals, so the two cannot disagree. Returns a
  // new floating value for the caller to take over. The last return of each interface catches
  // every name not handled above it, so a new property of another type needs its own branch.
  GVariant* property(const std::string& interface, const std::string& name) const {
    if (interface == kRootInterface) {
      if (name == "Identity") return g_variant_new_string(app_info::kName);
      if (name == "DesktopEntry") return g_variant_new_string(app_info::kIdentifier);
      if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return empty_string_array();
      if (name == "CanRaise" || name == "CanQuit") return g_variant_new_boolean(TRUE);
      return g_variant_new_boolean(FALSE);  // HasTrackList
    }
    if (name == "PlaybackStatus") return playback_status();
    if (name == "Metadata") return metadata();
    // Worked out at each read; song_ holds only the position at the last report or pace change.
    if (name == "Position") return g_variant_new_int64(microseconds(position_now()));
    if (name == "Volume") return g_variant_new_double(song_.volume);
    // Equal minimum and maximum tell clients that the speed cannot be changed.
    if (name == "Rate" || name == "MinimumRate" || name == "MaximumRate") return g_variant_new_double(1.0);
    if (name == "CanSeek") return g_variant_new_boolean(can_seek());
    if (name == "CanControl") return g_variant_new_boolean(TRUE);
    if (name == "CanGoNext") return g_variant_new_boolean(shown_.has_track && song_.can_go_next);
    if (name == "CanGoPrevious") return g_variant_new_boolean(shown_.has_track && song_.can_go_previous);
    return g_variant_new_boolean(shown_.has_track);  // CanPlay, CanPause
  }

  // `self` is the player passed at registration. Calls that have no effect get the same empty
  // reply as the others, so a client cannot tell from it whether anything happened.
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self) {
    auto* player = static_cast<MprisPlayer*>(self);
    const std::string name = method;
    if (std::string(interface) == kRootInterface) {
      if (name == "Raise") raise_main_window();
      if (name == "Quit") quit_application();
    } else if (name == "Seek") {
      gint64 offset = 0;
      g_variant_get(parameters, "(x)", &offset);
      player->seek_by(offset);
    } else if (name == "SetPosition") {
      const gchar* track = nullptr;
      gint64 position = 0;
      // "&o" borrows the string from `parameters` instead of copying it, so `track` must not be
      // freed or kept beyond this call.
      g_variant_get(parameters, "(&ox)", &track, &position);
      player->set_position(track, position);
    } else {
      player->call(method);
    }
    // Every path above has to reach this line: it answers the caller and gives up the invocation,
    // which must happen exactly once.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  // Volume is the only property that can be written. The value is handed to the UI and
  // song_.volume stays as it is; clients hear of the change when the UI reports it through
  // update_now_playing(). Returning FALSE requires `error` to be set.
  static gboolean on_set_property(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                  const gchar* name, GVariant* value, GError** error, gpointer) {
    if (std::string(interface) != kPlayerInterface || std::string(name) != "Volume" ||
        !g_variant_is_of_type(value, G_VARIANT_TYPE_DOUBLE)) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_PROPERTY_READ_ONLY, "%s is read-only", name);
      return FALSE;
    }
    request_volume(g_variant_get_double(value));
    return TRUE;
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                                   const gchar* name, GError**, gpointer self) {
    return static_cast<MprisPlayer*>(self)->property(interface, name);
  }

  // Owned, and null until prepare() succeeds and again after disconnect().
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  // For this and the next two ids, 0 means "not held", which disconnect() relies on.
  guint root_id_ = 0;
  guint player_id_ = 0;
  guint owner_id_ = 0;
  Flags shown_;
  // `position` is valid for the moment in `reported`, so the two must be changed together.
  NowPlaying song_;
};

}  // namespace

// Creating the player does not touch the bus yet; prepare() connects and reports whether there is
// one.
std::unique_ptr<MediaButtonsBackend> make_platform_media_buttons() { return std::make_unique<MprisPlayer>(); }

}  // namespace fenwa::taskbar
