// The Linux media buttons on a private session bus started by the test.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/command_list.h"
#include "host/app_state.h"
#include "host/desktop/taskbar_backend.h"
#include "host/tests/session_bus.h"
#include "host/tests/windowed_shell.h"

namespace fenwa::taskbar {
namespace {

// MPRIS fixes the object path, the interface names and the prefix of the bus name; only the last
// part of the bus name is the player's own.
constexpr const char* kBusName = "org.mpris.MediaPlayer2.fenwa";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// Runs the main context until `done` or five seconds have passed.
bool iterate_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The iteration doesn't block, because a blocking one could sleep past the deadline when no
    // event comes. The pause of a millisecond keeps an idle wait from using a whole core.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Plays the desktop's part: `client` is a connection to the private bus, through which the tests
// call the player and listen to its signals. The bus is declared first, so it is still there while
// the other members are destroyed.
struct MprisFixture : ::testing::Test {
  testing::SessionBus bus;
  GDBusConnection* client = nullptr;
  testing::WindowedShell shell;
  std::vector<std::string> changed;  // names of properties signalled as changed
  guint subscription = 0;

  void SetUp() override {
    // The flags belong to the process, not to the fixture, so they are reset here and again in
    // TearDown().
    store_flags({});
    ASSERT_TRUE(bus.started());
    client = bus.connect();
    ASSERT_TRUE(client);
    // The callback is a plain C function pointer and can't capture, so the fixture travels as user
    // data. Signals are delivered only while the main context runs, which means that `changed`
    // grows only inside iterate_until().
    subscription = g_dbus_connection_signal_subscribe(
        client, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", kPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer self) {
          // PropertiesChanged carries the interface name, the changed properties with their
          // values, and the invalidated names. Child 1 is the dictionary in the middle, returned
          // as a reference that has to be released.
          GVariant* properties = g_variant_get_child_value(parameters, 1);
          GVariantIter iter;
          g_variant_iter_init(&iter, properties);
          const gchar* name = nullptr;
          GVariant* value = nullptr;
          // "&s" lends the name, which is copied into the vector, while "v" hands over a new
          // reference for each entry.
          while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
            static_cast<MprisFixture*>(self)->changed.emplace_back(name);
            g_variant_unref(value);
          }
          g_variant_unref(properties);
        },
        this, nullptr);
  }

  void TearDown() override {
    // Moves the buttons off the fixture's shell before that is destroyed. The replacement is
    // static so that a reference kept to it stays valid after this function returns.
    static HeadlessShell idle;
    install_media_buttons(idle, nullptr);
    store_flags({});
    // Null when SetUp() stopped at a failed assertion, since TearDown() runs in that case too.
    if (client) {
      // Unsubscribed before the fixture goes away, because the callback writes through a pointer
      // to it.
      g_dbus_connection_signal_unsubscribe(client, subscription);
      g_dbus_connection_close_sync(client, nullptr, nullptr);
      g_object_unref(client);
    }
  }

  bool name_owned() {
    // A synchronous call is fine here because the bus daemon answers it. A blocking call to the
    // player itself would wait for a reply that this same thread has to produce.
    GVariant* reply = g_dbus_connection_call_sync(client, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", kBusName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // "b" writes a gboolean, which is as large as an int, so a C++ bool would be too small to
    // receive it.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

  // Calls the player on the bus; the player answers from this thread's main
  // context, so the call runs asynchronously while the context turns.
  GVariant* call(const char* interface, const char* method, GVariant* parameters) {
    // Lives on the stack of call(), and the wait below keeps that frame in place while the
    // callback fills it in.
    struct Pending {
      GVariant* reply = nullptr;
      bool done = false;
    } pending;
    g_dbus_connection_call(
        client, kBusName, kPath, interface, method, parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          p->done = true;
        },
        &pending);
    EXPECT_TRUE(iterate_until([&] { return pending.done; }));
    EXPECT_TRUE(pending.reply) << interface << "." << method;
    // Null if the call failed, otherwise a reference that the caller has to release.
    return pending.reply;
  }

  void player(const char* method) {
    if (GVariant* reply = call(kPlayer, method, nullptr)) g_variant_unref(reply);
  }

  std::string property(const char* interface, const char* name) {
    // Get wraps its result in a variant, so the "(v)" below unpacks the value before it is
    // printed. The text is in GVariant notation, where a string keeps its quotes: a status reads
    // 'Paused' with them, a flag reads true.
    GVariant* reply = call("org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", interface, name));
    if (!reply) return {};
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    gchar* text = g_variant_print(value, FALSE);
    std::string printed = text;
    g_free(text);
    g_variant_unref(value);
    g_variant_unref(reply);
    return printed;
  }

  // The button presses' payloads; other events as "NAME PAYLOAD".
  std::vector<std::string> events() const {
    std::vector<std::string> payloads;
    // The payload of a button press is taken as a bare string, whereas dump() writes JSON: a seek
    // to 60 seconds becomes "media-seek 60.0".
    for (const auto& [name, payload] : shell.emitted()) {
      payloads.push_back(name == "taskbar-media-action" ? payload.get<std::string>() : name + " " + payload.dump());
    }
    return payloads;
  }

  void report(bool playing, bool has_track) {
    // The flags have to be stored first, since the refresh isn't given them as arguments.
    store_flags({playing, has_track});
    refresh_thumb_buttons(false);
  }

  // The UI's now-playing report of song `id` (200 s long) at `position`, made `ago` before now.
  void report_song(const std::string& id, double position, bool can_go_next = true,
                   std::chrono::seconds ago = std::chrono::seconds(0)) {
    NowPlaying song;
    song.track_id = id;
    song.title = "Title " + id;
    song.artist = "Artist";
    song.album = "Album";
    song.artwork_url = "https://art.example/" + id + "/600x600.jpg";
    song.duration = 200;
    song.position = position;
    song.can_go_next = can_go_next;
    song.can_go_previous = true;
    song.volume = 0.25;
    // Dating the report back lets a test look at a position that has run on for seconds without
    // having to wait for them.
    song.reported = std::chrono::steady_clock::now() - ago;
    report_now_playing(song);
  }

  std::int64_t position() {
    const std::string printed = property(kPlayer, "Position");  // "int64 N"
    // Works with and without a type in front of the number: if there is no space, find() returns
    // npos, and adding 1 wraps to 0, so the whole text is parsed.
    return std::stoll(printed.substr(printed.find(' ') + 1));
  }
};

TEST_F(MprisFixture, PublishesTheNamedPlayerStoppedAndIgnoresControlsWithoutATrack) {
  install_media_buttons(shell);
  // The name is acquired while the main context runs, so a call made straight after the install
  // could find no player on the bus.
  ASSERT_TRUE(iterate_until([&] { return name_owned(); }));
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "Identity"), "'Fenwa'");
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry"), "'com.quelmint.fenwa'");
  // Quit closes the main window, as its own close button does.
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "CanQuit"), "true");
  if (GVariant* reply = call("org.mpris.MediaPlayer2", "Quit", nullptr)) g_variant_unref(reply);
  EXPECT_EQ(shell.closed, (std::vector<std::string>{"main"}));
  EXPECT_EQ(property(kPlayer, "PlaybackStatus"), "'Stopped'");
  EXPECT_EQ(property(kPlayer, "Metadata"), "{'mpris:trackid': <objectpath '/org/mpris/MediaPlayer2/TrackList/NoTrack'>}");
  for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek"}) {
    EXPECT_EQ(property(kPlayer, name), "false") << name;
  }
  // Each call still gets a reply, which call() checks; without a track they just emit no event.
  for (const char* method : {"Next", "Previous", "PlayPause", "Play", "Pause"}) player(method);
  if (GVariant* reply = call(kPlayer, "Seek", g_variant_new("(x)", 1000000))) g_variant_unref(reply);
  EXPECT_TRUE(events().empty());
}

TEST_F(MprisFixture, MethodsEmitTheButtonActionsAndPropertiesFollowTheFlags) {
  install_media_buttons(shell);
  ASSERT_TRUE(iterate_until([&] { return name_owned(); }));

  report(false, true);
  // Waits for all six names, because the comparison below covers the whole list and its order.
  ASSERT_TRUE(iterate_until([&] { return changed.size() >= 6; }));
  EXPECT_EQ(changed, (std::vector<std::string>{"PlaybackStatus", "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause",
                                               "CanSeek"}));
  EXPECT_EQ(property(kPlayer, "PlaybackStatus"), "'Paused'");
  EXPECT_EQ(property(kPlayer, "CanPlay"), "true");
  // The calls emit events but don't change the flags, which only report() does. All five therefore
  // meet a paused player: Play and PlayPause each toggle, Pause has nothing to do, and four events
  // remain.
  for (const char* method : {"Previous", "Play", "Pause", "PlayPause", "Next"}) player(method);
  EXPECT_EQ(events(), (std::vector<std::string>{"previous", "toggle-play", "toggle-play", "next"}))
      << "Pause while paused does nothing";

  changed.clear();
  report(true, true);
  ASSERT_TRUE(iterate_until([&] { return !changed.empty(); }));
  // The track was already there, so the Can properties keep their values and aren't signalled
  // again.
  EXPECT_EQ(changed, (std::vector<std::string>{"PlaybackStatus"}));
  EXPECT_EQ(property(kPlayer, "PlaybackStatus"), "'Playing'");
  player("Play");
  player("Pause");
  // Four events from the paused part plus the one from Pause.
  EXPECT_EQ(events().size(), 5u) << "Play while playing does nothing";
  EXPECT_EQ(events().back(), "toggle-play");
}

TEST_F(MprisFixture, ShowsTheReportedSongWithItsPositionAndVolume) {
  install_media_buttons(shell);
  ASSERT_TRUE(iterate_until([&] { return name_owned(); }));
  report(false, true);
  report_song("a/1", 30, false);
  ASSERT_TRUE(iterate_until([&] {
    return std::find(changed.begin(), changed.end(), "Metadata") != changed.end();
  }));
  // An object path allows only letters, digits and underscores between its slashes, so the slash
  // of "a/1" is written as _2F, its hexadecimal code. Times on the bus are in microseconds: 200 s
  // becomes 200000000.
  EXPECT_EQ(property(kPlayer, "Metadata"),
            "{'mpris:trackid': <objectpath '/com/quelmint/fenwa/track/a_2F1'>, 'mpris:length': <int64 200000000>, "
            "'xesam:title': <'Title a/1'>, 'xesam:artist': <['Artist']>, 'xesam:album': <'Album'>, "
            "'mpris:artUrl': <'https://art.example/a/1/600x600.jpg'>}");
  EXPECT_EQ(property(kPlayer, "Volume"), "0.25");
  // The flags alone would allow Next; the song's own report takes it back.
  EXPECT_EQ(property(kPlayer, "CanGoNext"), "false");
  EXPECT_EQ(property(kPlayer, "CanGoPrevious"), "true");
  EXPECT_EQ(property(kPlayer, "CanSeek"), "true");

  // Paused: the position stays where the report put it. Playing: it runs on
  // from the report (one made 10 s ago is 10 s further on), until a pause holds it.
  EXPECT_EQ(position(), 30000000);
  report(true, true);
  report_song("a/1", 30, false, std::chrono::seconds(10));
  const std::int64_t running = position();
  // 30 s reported plus 10 s elapsed gives 40000000. It is a lower bound because the clock keeps
  // running while the property is read.
  EXPECT_GE(running, 40000000);
  report(false, true);
  const std::int64_t held = position();
  EXPECT_GE(held, running);
  EXPECT_EQ(position(), held);

  // A new song replaces the metadata.
  report_song("b", 0);
  // Asks for the property itself, as `changed` already holds "Metadata" from the first song and
  // could not show the second.
  ASSERT_TRUE(iterate_until([&] { return property(kPlayer, "Metadata").find("Title b") != std::string::npos; }));
  EXPECT_EQ(property(kPlayer, "CanGoNext"), "true");
}

TEST_F(MprisFixture, SeekAndSetPositionReachTheUiAndAReportedJumpIsSignalled) {
  install_media_buttons(shell);
  ASSERT_TRUE(iterate_until([&] { return name_owned(); }));
  report(false, true);
  report_song("t", 50);
  int seeked = 0;
  std::int64_t seeked_to = -1;
  // A callback gets a single user data pointer, so the counter and the position are bundled. The
  // struct has to live until the unsubscribe at the end of the test.
  struct Seen {
    int* count;
    std::int64_t* to;
  } seen{&seeked, &seeked_to};
  const guint subscription = g_dbus_connection_signal_subscribe(
      client, nullptr, kPlayer, "Seeked", kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) {
        auto* s = static_cast<Seen*>(data);
        ++*s->count;
        g_variant_get(parameters, "(x)", s->to);
      },
      &seen, nullptr);

  struct Case {
    const char* method;
    // A function instead of a ready value, because each call consumes the floating variant passed
    // to it; this way it is built just before use.
    GVariant* (*arguments)();
    std::vector<std::string> events;  // what reaches the UI
  };
  // The song is paused at 50 s of 200 s, and no seek is reported back in between, so each row
  // starts from 50. Seek is relative: +10 gives 60, -90 is held at 0, and +500 runs past the end
  // and becomes "next". SetPosition is absolute and is ignored for another track's id or for 201
  // s, past the end.
  const Case cases[] = {
      {"Seek", [] { return g_variant_new("(x)", G_GINT64_CONSTANT(10000000)); }, {"media-seek 60.0"}},
      {"Seek", [] { return g_variant_new("(x)", G_GINT64_CONSTANT(-90000000)); }, {"media-seek 0.0"}},
      {"Seek", [] { return g_variant_new("(x)", G_GINT64_CONSTANT(500000000)); }, {"next"}},
      {"SetPosition", [] { return g_variant_new("(ox)", "/com/quelmint/fenwa/track/t", G_GINT64_CONSTANT(12500000)); },
       {"media-seek 12.5"}},
      {"SetPosition", [] { return g_variant_new("(ox)", "/com/quelmint/fenwa/track/other", G_GINT64_CONSTANT(1)); },
       {}},
      {"SetPosition", [] { return g_variant_new("(ox)", "/com/quelmint/fenwa/track/t", G_GINT64_CONSTANT(201000000)); },
       {}},
  };
  // The shell's list of events keeps growing, so each check looks only at what was added after
  // `from`.
  auto events_since = [&](std::size_t from) {
    const std::vector<std::string> all = events();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  };
  for (const Case& c : cases) {
    const std::size_t before = events().size();
    if (GVariant* reply = call(kPlayer, c.method, c.arguments())) g_variant_unref(reply);
    EXPECT_EQ(events_since(before), c.events) << c.method;
  }

  // Volume set by the desktop reaches the UI; the UI's report of the seek
  // (a jump of the same song) is the Seeked signal.
  const std::size_t before = events().size();
  if (GVariant* reply = call("org.freedesktop.DBus.Properties", "Set",
                             g_variant_new("(ssv)", kPlayer, "Volume", g_variant_new_double(0.75)))) {
    g_variant_unref(reply);
  }
  EXPECT_EQ(events_since(before), (std::vector<std::string>{"media-volume 0.75"}));
  // Half a second further on is too little to count as a jump. The step from 50.5 back to 12.5
  // does count, so exactly one signal is expected, with 12500000.
  report_song("t", 50.5);
  report_song("t", 12.5);
  ASSERT_TRUE(iterate_until([&] { return seeked > 0; }));
  EXPECT_EQ(seeked, 1);
  EXPECT_EQ(seeked_to, 12500000);
  g_dbus_connection_signal_unsubscribe(client, subscription);
}

TEST(MprisWithoutBus, DegradesSilently) {
  const std::filesystem::path empty_runtime_dir =
      std::filesystem::temp_directory_path() / ("fenwa-no-bus-" + std::to_string(getpid()));
  // GLib looks for a bus socket in XDG_RUNTIME_DIR when no address is set, so an empty folder is
  // needed as well to leave it without a bus.
  std::filesystem::create_directories(empty_runtime_dir);
  {
    testing::ScopedEnv no_address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    testing::ScopedEnv no_socket("XDG_RUNTIME_DIR", empty_runtime_dir.c_str());
    testing::WindowedShell shell;
    install_media_buttons(shell);
    Runtime runtime(1, 1);
    AppState app{Settings{}, &shell, &runtime};
    // Goes through the real command table to show that the command still succeeds with a null
    // value when there is no bus.
    const Answer answer = build_command_table().call("update_taskbar_playback_state",
                                                     {{"isPlaying", true}, {"hasTrack", true}}, {app, ""});
    shell.drain();
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
    // The shell above ends with this block, so the buttons are moved to one that lasts as long as
    // the process.
    static HeadlessShell idle;
    install_media_buttons(idle, nullptr);
    store_flags({});
  }
  std::filesystem::remove_all(empty_runtime_dir);
}

}  // namespace
}  // namespace fenwa::taskbar
