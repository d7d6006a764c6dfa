// Song notifications through org.freedesktop.Notifications, captured by a
// notification server of the test's own on a private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "host/presence/song_notifier.h"
#include "host/tests/session_bus.h"

namespace fenwa::presence {
namespace {

// The in arguments follow the Notify call of the notification specification. Their order and types
// have to match the format string in on_call().
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
  </interface>
</node>)xml";

using testing::iterate_until;

// One received call, reduced to what the tests check. `image` and `entry` come from the hints and
// stay empty when a hint is missing.
struct Notify {
  std::string app;
  guint32 replaces = 0;
  std::string summary;
  std::string body;
  std::string image;
  std::string entry;
};

// How the test's notification server answers.
enum class Answer { Id, WrongType, Error, Never };

struct NotificationServer {
  Answer answer = Answer::Id;
  // Any number but 0 would do, since 0 in a Notify call means that it replaces nothing.
  guint32 next_id = 41;
  std::vector<Notify> received;
  // Declared last because calls arrive through it: the members that on_call() uses are built
  // before it and destroyed after it.
  testing::BusService service;

  explicit NotificationServer(const testing::SessionBus& bus)
      : service(bus, kIntrospection, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", kVtable, this) {}

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                      GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<NotificationServer*>(data);
    Notify notify;
    const gchar *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    GVariant* actions = nullptr;
    GVariant* hints = nullptr;
    gint32 timeout = 0;
    // "&s" lends strings that belong to `parameters`, so they are copied right away. "@as" and
    // "@a{sv}" return new references, released below once the hints have been read.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &notify.replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    notify.app = app;
    notify.summary = summary;
    notify.body = body;
    const gchar* text = nullptr;
    if (g_variant_lookup(hints, "image-path", "&s", &text)) notify.image = text;
    if (g_variant_lookup(hints, "desktop-entry", "&s", &text)) notify.entry = text;
    g_variant_unref(actions);
    g_variant_unref(hints);
    // Recorded before the answer is chosen, so a test can count the call even when the service
    // refuses it or stays silent.
    self->received.push_back(notify);
    switch (self->answer) {
      // Only this answer uses up an id, so the first notice accepted gets 41.
      case Answer::Id: g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", self->next_id++)); break;
      case Answer::WrongType: g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "no")); break;
      case Answer::Error: g_dbus_method_invocation_return_dbus_error(invocation, "org.test.Refused", "refused"); break;
      case Answer::Never: self->service.hold(invocation); break;
    }
  }
  static constexpr GDBusInterfaceVTable kVtable{&NotificationServer::on_call, nullptr, nullptr, {}};
};

struct SongNotifications : ::testing::Test {
  testing::SessionBus bus;
  bool enabled = true;
  std::vector<std::string> downloads;
  std::shared_ptr<SongNotifier> notifier;

  void SetUp() override {
    ASSERT_TRUE(bus.started());
    SongNotifier::Hooks hooks;
    // Both hooks run their task on the spot, so on_playback() goes through its background and
    // main-thread steps before it returns. Only the bus traffic still needs the main context.
    hooks.blocking = [](SongNotifier::Task task) { task(); };
    hooks.post_to_main = [](SongNotifier::Task task) { task(); };
    // Nothing is downloaded. The path is made from the last part of the URL, so ".../a.jpg" gives
    // "/tmp/artwork-of-a.jpg", and the URL is noted to show which songs asked for artwork.
    hooks.artwork = [this](const std::string& url) {
      downloads.push_back(url);
      return std::filesystem::path("/tmp/artwork-of-" + url.substr(url.rfind('/') + 1));
    };
    // Reads the member at each call, so a test can turn notices off and on halfway.
    hooks.enabled = [this] { return enabled; };
    notifier = SongNotifier::make(make_platform_notifications(), std::move(hooks));
  }

  void play(const std::string& id, bool playing = true) {
    taskbar::NowPlaying song;
    song.track_id = id;
    // Title and artist contain markup characters on purpose: the summary is plain text and has to
    // keep them, while the body has to escape them.
    song.title = "Song <" + id + ">";
    song.artist = "Artist & Co";
    song.artwork_url = "https://art.example/" + id + ".jpg";
    notifier->on_playback(song, playing);
  }
};

TEST_F(SongNotifications, EachNewSongReplacesTheLastNoticeWithItsTitleArtistAndArtwork) {
  NotificationServer server(bus);
  play("a");
  ASSERT_TRUE(iterate_until([&] { return server.received.size() == 1; }));
  // Refers into the vector, and a later push_back may move its elements, so it isn't used after
  // the next song is played.
  const Notify& first = server.received[0];
  EXPECT_EQ(first.app, "Fenwa");
  EXPECT_EQ(first.replaces, 0u);
  EXPECT_EQ(first.summary, "Song <a>");
  EXPECT_EQ(first.body, "Artist &amp; Co") << "the body is markup";
  EXPECT_EQ(first.image, "/tmp/artwork-of-a.jpg");
  EXPECT_EQ(first.entry, "com.quelmint.fenwa");
  std::cout << "captured Notify: app=" << first.app << " replaces=" << first.replaces << " summary=" << first.summary
            << " body=" << first.body << " image-path=" << first.image << '\n';
  // Without this pause "b" could be sent before the id is known and would then replace nothing.
  iterate_until([] { return false; }, std::chrono::milliseconds(100));  // the answer (id 41) arrives

  play("a");             // the same song reported again
  play("b", false);      // loaded, not playing
  play("b");
  // The repeated "a" and the paused "b" sent nothing, so the second call received has to be the
  // playing "b".
  ASSERT_TRUE(iterate_until([&] { return server.received.size() == 2; }));
  EXPECT_EQ(server.received[1].summary, "Song <b>");
  EXPECT_EQ(server.received[1].replaces, 41u) << "replaces the one before";

  notifier->set_focused(true);
  play("c");
  notifier->set_focused(false);
  enabled = false;
  play("d");
  enabled = true;
  play("e");
  // The third call being "e" shows that "c" and "d" were dropped, not put off until the window
  // lost focus or notices were turned on again.
  ASSERT_TRUE(iterate_until([&] { return server.received.size() == 3; }));
  EXPECT_EQ(server.received[2].summary, "Song <e>") << "none while focused or turned off";
  // The dropped songs don't appear here either: the decision comes before the artwork is fetched.
  EXPECT_EQ(downloads, (std::vector<std::string>{"https://art.example/a.jpg", "https://art.example/b.jpg",
                                                 "https://art.example/e.jpg"}));
}

TEST_F(SongNotifications, AHostileOrSilentServiceChangesNothing) {
  play("before");  // no service on the bus yet
  // Gives the failed call time to come back before a service appears.
  iterate_until([] { return false; }, std::chrono::milliseconds(100));
  NotificationServer server(bus);
  // Id comes last to show that the notifier still sends after each kind of bad answer, even with
  // one call left unanswered.
  for (const Answer answer : {Answer::WrongType, Answer::Error, Answer::Never, Answer::Id}) {
    server.answer = answer;
    const std::size_t before = server.received.size();
    // Each round needs a song of its own, because the same one reported again brings no notice.
    play("song-" + std::to_string(static_cast<int>(answer)));
    ASSERT_TRUE(iterate_until([&] { return server.received.size() == before + 1; }));
    // Lets this round's answer arrive, so that an id wrongly taken from it would show up as
    // `replaces` in the next round.
    iterate_until([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(server.received.back().replaces, 0u) << "no id learnt from a bad answer";
  }
  notifier.reset();  // a call still unanswered outlives the notifier
  iterate_until([] { return false; }, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace fenwa::presence
