// The Linux media buttons on a private session bus started by the test.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/command_list.h"
#include "host/desktop/taskbar_backend.h"
#include "host/tests/session_bus.h"
#include "host/tests/windowed_shell.h"

namespace fenwa::taskbar {
namespace {

constexpr const char* kBusName = "org.mpris.MediaPlayer2.fenwa";
constexpr const char* kPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";

// Runs the main context until `done` or five seconds have passed.
bool iterate_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

struct MprisFixture : ::testing::Test {
  testing::SessionBus bus;
  GDBusConnection* client = nullptr;
  testing::WindowedShell shell;
  std::vector<std::string> changed;  // names of properties signalled as changed
  guint subscription = 0;

  void SetUp() override {
    store_flags({});
    ASSERT_TRUE(bus.started());
    client = bus.connect();
    ASSERT_TRUE(client);
    subscription = g_dbus_connection_signal_subscribe(
        client, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", kPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer self) {
          GVariant* properties = g_variant_get_child_value(parameters, 1);
          GVariantIter iter;
          g_variant_iter_init(&iter, properties);
          const gchar* name = nullptr;
          GVariant* value = nullptr;
          while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
            static_cast<MprisFixture*>(self)->changed.emplace_back(name);
            g_variant_unref(value);
          }
          g_variant_unref(properties);
        },
        this, nullptr);
  }

  void TearDown() override {
    static HeadlessShell idle;
    install_media_buttons(idle, nullptr);
    store_flags({});
    if (client) {
      g_dbus_connection_signal_unsubscribe(client, subscription);
      g_dbus_connection_close_sync(client, nullptr, nullptr);
      g_object_unref(client);
    }
  }

  bool name_owned() {
    GVariant* reply = g_dbus_connection_call_sync(client, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", kBusName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
  }

  // Calls the player on the bus; the player answers from this thread's main
  // context, so the call runs asynchronously while the context turns.
  GVariant* call(const char* interface, const char* method, GVariant* parameters) {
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
    return pending.reply;
  }

  void player(const char* method) {
    if (GVariant* reply = call(kPlayer, method, nullptr)) g_variant_unref(reply);
  }

  std::string property(const char* interface, const char* name) {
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

  std::vector<std::string> events() const {
    std::vector<std::string> payloads;
    for (const auto& [name, payload] : shell.emitted()) {
      EXPECT_EQ(name, "taskbar-media-action");
      payloads.push_back(payload.get<std::string>());
    }
    return payloads;
  }

  void report(bool playing, bool has_track) {
    store_flags({playing, has_track});
    refresh_thumb_buttons(false);
  }
};

TEST_F(MprisFixture, PublishesTheNamedPlayerAndIgnoresControlsWithoutATrack) {
  install_media_buttons(shell);
  ASSERT_TRUE(iterate_until([&] { return name_owned(); }));
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "Identity"), "'Fenwa'");
  EXPECT_EQ(property("org.mpris.MediaPlayer2", "DesktopEntry"), "'com.quelmint.fenwa'");
  EXPECT_EQ(property(kPlayer, "PlaybackStatus"), "'Paused'");
  for (const char* name : {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause"}) {
    EXPECT_EQ(property(kPlayer, name), "false") << name;
  }
  for (const char* method : {"Next", "Previous", "PlayPause", "Play", "Pause"}) player(method);
  EXPECT_TRUE(events().empty());
}

TEST_F(MprisFixture, MethodsEmitTheButtonActionsAndPropertiesFollowTheFlags) {
  install_media_buttons(shell);
  ASSERT_TRUE(iterate_until([&] { return name_owned(); }));

  report(false, true);
  ASSERT_TRUE(iterate_until([&] { return changed.size() >= 4; }));
  EXPECT_EQ(changed, (std::vector<std::string>{"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause"}));
  EXPECT_EQ(property(kPlayer, "CanPlay"), "true");
  for (const char* method : {"Previous", "Play", "Pause", "PlayPause", "Next"}) player(method);
  EXPECT_EQ(events(), (std::vector<std::string>{"previous", "toggle-play", "toggle-play", "next"}))
      << "Pause while paused does nothing";

  changed.clear();
  report(true, true);
  ASSERT_TRUE(iterate_until([&] { return !changed.empty(); }));
  EXPECT_EQ(changed, (std::vector<std::string>{"PlaybackStatus"}));
  EXPECT_EQ(property(kPlayer, "PlaybackStatus"), "'Playing'");
  player("Play");
  player("Pause");
  EXPECT_EQ(events().size(), 5u) << "Play while playing does nothing";
  EXPECT_EQ(events().back(), "toggle-play");
}

TEST(MprisWithoutBus, DegradesSilently) {
  const std::filesystem::path empty_runtime_dir =
      std::filesystem::temp_directory_path() / ("fenwa-no-bus-" + std::to_string(getpid()));
  std::filesystem::create_directories(empty_runtime_dir);
  {
    testing::ScopedEnv no_address("DBUS_SESSION_BUS_ADDRESS", nullptr);
    testing::ScopedEnv no_socket("XDG_RUNTIME_DIR", empty_runtime_dir.c_str());
    testing::WindowedShell shell;
    install_media_buttons(shell);
    Runtime runtime(1, 1);
    AppState app{Settings{}, &shell, &runtime};
    const Answer answer = build_command_table().call("update_taskbar_playback_state",
                                                     {{"isPlaying", true}, {"hasTrack", true}}, {app, ""});
    shell.drain();
    EXPECT_TRUE(answer.ok);
    EXPECT_TRUE(answer.value.is_null());
    static HeadlessShell idle;
    install_media_buttons(idle, nullptr);
    store_flags({});
  }
  std::filesystem::remove_all(empty_runtime_dir);
}

}  // namespace
}  // namespace fenwa::taskbar
