// The tray icon on a private session bus, with a StatusNotifierWatcher of the
// test's own (well-behaved or hostile), read and clicked as a tray host would:
// GetLayout and Event on the item's com.canonical.dbusmenu.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "host/desktop/taskbar_backend.h"
#include "host/presence/tray_icon.h"
#include "host/tests/session_bus.h"
#include "host/tests/windowed_shell.h"

namespace fenwa::presence {
namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";

// A watcher as the desktop has one; the hostile one answers with other types.
constexpr const char* kWatcherXml = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>)xml";
constexpr const char* kWrongTypesXml = R"xml(<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/><arg type="s" direction="out"/></method>
  <property name="IsStatusNotifierHostRegistered" type="s" access="read"/>
</interface></node>)xml";

using testing::iterate_until;

void settle() { iterate_until([] { return false; }, std::chrono::milliseconds(150)); }

enum class Watching { Host, NoHost, WrongTypes, Refusing, Silent };

struct FakeWatcher {
  Watching mode;
  std::vector<std::string> registered;
  int asked = 0;  // questions whether a host is registered
  testing::BusService service;

  FakeWatcher(const testing::SessionBus& bus, Watching watching)
      : mode(watching),
        service(bus, mode == Watching::WrongTypes ? kWrongTypesXml : kWatcherXml, "/StatusNotifierWatcher", kWatcher,
                kVtable, this) {}

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeWatcher*>(data);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    self->registered.emplace_back(service);
    switch (self->mode) {
      case Watching::Host:
      case Watching::NoHost: g_dbus_method_invocation_return_value(invocation, nullptr); break;
      case Watching::WrongTypes: g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "ok")); break;
      case Watching::Refusing: g_dbus_method_invocation_return_dbus_error(invocation, "org.test.No", "no"); break;
      case Watching::Silent: self->service.hold(invocation); break;
    }
  }
  static GVariant* on_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                               gpointer data) {
    const Watching mode = static_cast<FakeWatcher*>(data)->mode;
    ++static_cast<FakeWatcher*>(data)->asked;
    if (mode == Watching::WrongTypes) return g_variant_new_string("yes");
    return g_variant_new_boolean(mode == Watching::Host);
  }
  static constexpr GDBusInterfaceVTable kVtable{&FakeWatcher::on_call, &FakeWatcher::on_property, nullptr, {}};
};

// The main window, remembering whether it is hidden.
class TrayShell : public testing::WindowedShell {
 public:
  bool hide(const std::string&) override {
    hidden = true;
    return true;
  }
  bool show(const std::string&) override {
    hidden = false;
    return true;
  }
  bool hidden = false;
};

struct TrayFixture : ::testing::Test {
  testing::SessionBus bus;
  GDBusConnection* host = nullptr;  // the tray host's connection
  TrayShell shell;
  bool close_to_tray = false;
  std::vector<bool> shown_reports;
  std::unique_ptr<TrayIcon> tray;

  void SetUp() override {
    ASSERT_TRUE(bus.started());
    host = bus.connect();
    ASSERT_TRUE(host);
    taskbar::install_media_buttons(shell, nullptr);  // presses reach the shell's events
  }
  void TearDown() override {
    tray.reset();
    static HeadlessShell idle;
    taskbar::install_media_buttons(idle, nullptr);
    if (host) {
      g_dbus_connection_close_sync(host, nullptr, nullptr);
      g_object_unref(host);
    }
  }

  void start_tray() {
    TrayIcon::Hooks hooks;
    hooks.show_window = [this](bool hide) { return hide ? shell.hide("main") : shell.show("main"); };
    hooks.close_to_tray = [this] { return close_to_tray; };
    hooks.shown = [this](bool shown) { shown_reports.push_back(shown); };
    tray = std::make_unique<TrayIcon>(make_platform_tray(), std::move(hooks), TrayLanguage::English);
  }

  // Calls the item's menu at `service` as the tray host; the reply or nullptr (`error` set).
  GVariant* menu_call(const std::string& service, const char* method, GVariant* parameters,
                      std::string* error = nullptr) {
    struct Pending {
      GVariant* reply = nullptr;
      GError* error = nullptr;
      bool done = false;
    } pending;
    g_dbus_connection_call(
        host, service.c_str(), "/MenuBar", "com.canonical.dbusmenu", method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* p = static_cast<Pending*>(data);
          p->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &p->error);
          p->done = true;
        },
        &pending);
    EXPECT_TRUE(iterate_until([&] { return pending.done; }));
    if (pending.error) {
      if (error) *error = pending.error->message;
      g_error_free(pending.error);
    }
    return pending.reply;
  }

  // GetLayout's items below the root as "label" (disabled: "(label)"), "-" for a separator.
  std::vector<std::string> layout(const std::string& service, GVariant** whole = nullptr) {
    GVariant* reply = menu_call(service, "GetLayout", g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    std::vector<std::string> items;
    if (!reply) return items;
    GVariant* root = g_variant_get_child_value(reply, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      GVariant* props = g_variant_get_child_value(child, 1);
      const gchar* text = nullptr;
      gboolean enabled = TRUE;
      if (g_variant_lookup(props, "type", "&s", &text) && std::string(text) == "separator") {
        items.emplace_back("-");
      } else {
        g_variant_lookup(props, "label", "&s", &text);
        g_variant_lookup(props, "enabled", "b", &enabled);
        items.push_back(enabled ? std::string(text) : "(" + std::string(text) + ")");
      }
      g_variant_unref(props);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
    if (whole) {
      *whole = reply;
    } else {
      g_variant_unref(reply);
    }
    return items;
  }

  // A click on item `id`, and a round trip after it: the click's action, which
  // waits for its answer to leave, has run by then.
  void click(const std::string& service, int id) {
    if (GVariant* reply = menu_call(service, "Event", g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0))) {
      g_variant_unref(reply);
    }
    round_trip(service);
  }
  void round_trip(const std::string& service) {
    if (GVariant* reply = menu_call(service, "AboutToShow", g_variant_new("(i)", 0))) g_variant_unref(reply);
  }

  std::vector<std::string> actions() const {
    std::vector<std::string> payloads;
    for (const auto& [name, payload] : shell.emitted()) {
      if (name == "taskbar-media-action") payloads.push_back(payload.get<std::string>());
    }
    return payloads;
  }

  void play(bool playing) {
    taskbar::NowPlaying song;
    song.track_id = "1";
    song.title = "Song";
    song.artist = "Artist";
    song.can_go_next = true;
    tray->on_playback(song, playing);
  }
};

TEST_F(TrayFixture, RegistersWithTheWatcherAndItsMenuActsOnThePlayerAndTheWindow) {
  FakeWatcher watcher(bus, Watching::Host);
  start_tray();
  ASSERT_TRUE(iterate_until([&] { return tray->shown(); }));
  EXPECT_EQ(shown_reports, (std::vector<bool>{true}));
  ASSERT_EQ(watcher.registered.size(), 1u);
  const std::string item = watcher.registered[0];

  EXPECT_EQ(layout(item), (std::vector<std::string>{"(Play)", "(Previous)", "(Next)", "-", "Hide Window", "-", "Quit"}))
      << "nothing to play yet";
  click(item, kTrayPlayPause);
  EXPECT_TRUE(actions().empty()) << "a disabled item does nothing";

  play(true);
  tray->set_language(TrayLanguage::Chinese);
  EXPECT_EQ(layout(item), (std::vector<std::string>{"暂停", "(上一首)", "下一首", "-", "隐藏窗口", "-", "退出"}));
  tray->set_language(TrayLanguage::English);
  GVariant* whole = nullptr;
  EXPECT_EQ(layout(item, &whole), (std::vector<std::string>{"Pause", "(Previous)", "Next", "-", "Hide Window", "-", "Quit"}));
  gchar* printed = g_variant_print(whole, TRUE);
  std::cout << "GetLayout(0, -1, []) answered: " << printed << '\n';
  g_free(printed);
  g_variant_unref(whole);

  // A click acts once its answer has gone out: on a busy machine that may be after the next round trip.
  click(item, kTrayPlayPause);
  click(item, kTrayNext);
  click(item, kTrayPrevious);
  EXPECT_TRUE(iterate_until([&] { return actions().size() >= 2; }));
  EXPECT_EQ(actions(), (std::vector<std::string>{"toggle-play", "next"}));

  click(item, kTrayShowHide);
  EXPECT_TRUE(iterate_until([&] { return shell.hidden; }));
  EXPECT_EQ(layout(item)[4], "Show Window");
  click(item, kTrayShowHide);
  EXPECT_TRUE(iterate_until([&] { return !shell.hidden; }));

  // The window's close button: closes while the setting is off, hides while it is on.
  EXPECT_FALSE(tray->hide_on_close());
  close_to_tray = true;
  EXPECT_TRUE(tray->hide_on_close());
  EXPECT_TRUE(shell.hidden);
  EXPECT_EQ(layout(item)[4], "Show Window");
  tray->window_focused();  // shown by another way (the media controls' Raise)
  EXPECT_EQ(layout(item)[4], "Hide Window");

  // Quit from the tray ends Fenwa even with the setting on.
  click(item, kTrayQuit);
  EXPECT_TRUE(iterate_until([&] { return !shell.closed.empty(); }));
  EXPECT_EQ(shell.closed, (std::vector<std::string>{"main"}));
  EXPECT_FALSE(tray->hide_on_close());
}

TEST_F(TrayFixture, NoTrayHostMeansNoIconAndNoHidingOnClose) {
  close_to_tray = true;
  struct Case {
    const char* what;
    std::optional<Watching> watching;
  };
  for (const Case& c : {Case{"no watcher", std::nullopt}, Case{"no host", Watching::NoHost},
                        Case{"wrong types", Watching::WrongTypes}, Case{"refusing", Watching::Refusing},
                        Case{"silent", Watching::Silent}}) {
    SCOPED_TRACE(c.what);
    std::optional<FakeWatcher> watcher;
    if (c.watching) watcher.emplace(bus, *c.watching);
    start_tray();
    if (watcher) {
      ASSERT_TRUE(iterate_until([&] { return !watcher->registered.empty(); }));
    }
    settle();
    EXPECT_FALSE(tray->shown());
    EXPECT_FALSE(tray->hide_on_close());
    EXPECT_FALSE(shell.hidden);
    tray.reset();
  }
  EXPECT_TRUE(shown_reports.empty());
}

TEST_F(TrayFixture, AWatcherThatGoesAwayBringsTheHiddenWindowBackAndOneThatComesBackGetsTheItem) {
  close_to_tray = true;
  std::optional<FakeWatcher> watcher;
  watcher.emplace(bus, Watching::Host);
  start_tray();
  ASSERT_TRUE(iterate_until([&] { return tray->shown(); }));
  ASSERT_TRUE(tray->hide_on_close());
  watcher.reset();
  ASSERT_TRUE(iterate_until([&] { return !tray->shown(); }));
  EXPECT_FALSE(shell.hidden) << "nothing else could bring the window back";
  EXPECT_FALSE(tray->hide_on_close());

  watcher.emplace(bus, Watching::Host);
  ASSERT_TRUE(iterate_until([&] { return tray->shown(); }));
  EXPECT_EQ(watcher->registered.size(), 1u);
  EXPECT_EQ(shown_reports, (std::vector<bool>{true, false, true}));

  // A storm of "a host registered" signals: a few questions, not one each.
  const int before = watcher->asked;
  for (int i = 0; i < 2000; ++i) {
    g_dbus_connection_emit_signal(watcher->service.connection(), nullptr, "/StatusNotifierWatcher", kWatcher,
                                  "StatusNotifierHostRegistered", nullptr, nullptr);
  }
  g_dbus_connection_flush_sync(watcher->service.connection(), nullptr, nullptr);
  settle();
  EXPECT_GE(watcher->asked - before, 1);
  EXPECT_LE(watcher->asked - before, 20);
  EXPECT_TRUE(tray->shown());
}

TEST_F(TrayFixture, HostileMenuCallsAreAnsweredWithoutActingOrGrowing) {
  FakeWatcher watcher(bus, Watching::Host);
  start_tray();
  ASSERT_TRUE(iterate_until([&] { return tray->shown(); }));
  const std::string item = watcher.registered[0];
  play(false);

  std::string error;
  EXPECT_FALSE(menu_call(item, "Event", g_variant_new("(s)", "clicked"), &error)) << "wrong argument types";
  EXPECT_NE(error.find("Type of message"), std::string::npos) << error;
  EXPECT_FALSE(menu_call(item, "GetLayout", g_variant_new("(ii@as)", 99, -1, g_variant_new_strv(nullptr, 0)), &error));
  EXPECT_FALSE(menu_call(item, "Event", g_variant_new("(isvu)", -7, "clicked", g_variant_new_int32(0), 0), &error));
  if (GVariant* reply = menu_call(item, "Event", g_variant_new("(isvu)", 1, "hovered", g_variant_new_string("x"), 0))) {
    g_variant_unref(reply);
  }
  round_trip(item);
  EXPECT_TRUE(actions().empty()) << "only a click acts";

  // Every known item once, however many times (and however many unknown ids) are asked.
  std::vector<gint32> ids(200000, kTrayQuit);
  for (gint32 i = 0; i < 1000; ++i) ids.push_back(2000 + i);
  GVariant* reply = menu_call(item, "GetGroupProperties",
                              g_variant_new("(@ai@as)",
                                            g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, ids.data(), ids.size(),
                                                                      sizeof(gint32)),
                                            g_variant_new_strv(nullptr, 0)));
  ASSERT_TRUE(reply);
  GVariant* groups = g_variant_get_child_value(reply, 0);
  EXPECT_EQ(g_variant_n_children(groups), 1u);
  g_variant_unref(groups);
  g_variant_unref(reply);

  // A flood of clicks in one batch acts a few times only.
  GVariantBuilder events;
  g_variant_builder_init(&events, G_VARIANT_TYPE("a(isvu)"));
  for (int i = 0; i < 10000; ++i) {
    g_variant_builder_add(&events, "(isvu)", i % 2 ? kTrayPlayPause : 5000 + i, "clicked", g_variant_new_int32(0), 0u);
  }
  reply = menu_call(item, "EventGroup", g_variant_new("(@a(isvu))", g_variant_builder_end(&events)));
  ASSERT_TRUE(reply);
  round_trip(item);
  GVariant* errors = g_variant_get_child_value(reply, 0);
  EXPECT_LE(g_variant_n_children(errors), 4u);
  g_variant_unref(errors);
  g_variant_unref(reply);
  EXPECT_EQ(actions(), (std::vector<std::string>(4, "toggle-play")));
  EXPECT_EQ(layout(item).size(), 7u) << "still serving its menu";
}

}  // namespace
}  // namespace fenwa::presence
