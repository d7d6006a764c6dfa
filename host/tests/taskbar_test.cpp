#include "host/desktop/taskbar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "host/app_state.h"
#include "host/command_list.h"
#include "host/desktop/taskbar_backend.h"
#include "host/shell/headless_shell.h"
#include "host/tests/windowed_shell.h"

namespace fenwa::taskbar {
namespace {

// What the backend was asked to do, in order, as text.
struct BackendLog {
  // Each call takes one answer from the front, so {false} means that the first call fails and the
  // later ones succeed.
  std::deque<bool> prepare_results;  // answers of prepare(), true when empty
  std::deque<bool> add_results;      // answers of add_buttons(), true when empty
  std::vector<std::string> calls;
};

// Both flags set give "playing+track", none gives "paused".
std::string describe(const ThumbButtons& buttons) {
  return std::string(buttons.flags.playing ? "playing" : "paused") + (buttons.flags.has_track ? "+track" : "");
}

// The installed state owns this object, so the log is kept by reference in the fixture, where the
// test can still read it. The fixture must remove the backend before its log is destroyed.
class FakeBackend final : public MediaButtonsBackend {
 public:
  explicit FakeBackend(BackendLog& log) : log_(log) {}
  bool prepare() override { return answer("prepare", log_.prepare_results); }
  bool add_buttons(const ThumbButtons& buttons) override { return answer("add " + describe(buttons), log_.add_results); }
  void update_buttons(const ThumbButtons& buttons) override { log_.calls.push_back("update " + describe(buttons)); }
  void update_now_playing(const NowPlaying& song, bool seeked) override {
    // Only the title and the seek mark are logged; the other fields of the song are not checked
    // through this log.
    log_.calls.push_back("now " + song.title + (seeked ? " seeked" : ""));
  }

 private:
  bool answer(std::string call, std::deque<bool>& results) {
    // The answer is read before it is popped, and a failed call is logged as well, with " failed"
    // after its text.
    const bool ok = results.empty() || results.front();
    if (!results.empty()) results.pop_front();
    log_.calls.push_back(call + (ok ? "" : " failed"));
    return ok;
  }
  BackendLog& log_;
};

struct TaskbarFixture : ::testing::Test {
  testing::WindowedShell shell;
  BackendLog log;

  // The tests expect "paused" right after install(), so the flags have to be cleared before it.
  void SetUp() override { store_flags({}); }
  void TearDown() override {
    // The installed state is process-wide: leave it pointing at nothing of this test.
    static HeadlessShell idle;
    // `idle` is static so that it outlives the fixture. The null backend takes the place of the
    // fake one while `log` still exists.
    install_media_buttons(idle, nullptr);
    store_flags({});
  }
  // Unless a test queues failures, this already logs "prepare" and "add paused", which is why the
  // expected lists start with them.
  void install() { install_media_buttons(shell, std::make_unique<FakeBackend>(log)); }
  std::vector<std::string> events() const {
    std::vector<std::string> texts;
    // Gives "name payload" for each event. A payload that is not a string makes get() throw, which
    // fails the test.
    for (const auto& [name, payload] : shell.emitted()) texts.push_back(name + " " + payload.get<std::string>());
    return texts;
  }
};

TEST(TaskbarModel, ButtonsFollowTheFlags) {
  struct Case {
    Flags flags;
    IconKind middle_icon;
    const char* middle_tooltip;
    bool enabled;
  };
  // The middle icon and tooltip depend on `playing` alone and show what a press would do, so a
  // playing song shows Pause. Whether the buttons are enabled depends on `has_track` alone.
  const Case cases[] = {
      {{false, false}, IconKind::Play, "播放", false},
      {{false, true}, IconKind::Play, "播放", true},
      {{true, true}, IconKind::Pause, "暂停", true},
      {{true, false}, IconKind::Pause, "暂停", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags.playing) + std::to_string(c.flags.has_track));
    const ThumbButtons model = build_thumb_buttons(c.flags);
    const auto& [previous, middle, next] = model.buttons;
    EXPECT_EQ(previous.id, 1001);
    EXPECT_EQ(previous.icon, IconKind::Previous);
    EXPECT_EQ(previous.tooltip, "上一首");
    EXPECT_EQ(middle.id, 1002);
    EXPECT_EQ(middle.icon, c.middle_icon);
    EXPECT_EQ(middle.tooltip, c.middle_tooltip);
    EXPECT_EQ(next.id, 1003);
    EXPECT_EQ(next.icon, IconKind::Next);
    EXPECT_EQ(next.tooltip, "下一首");
    for (const ThumbButton& button : model.buttons) EXPECT_EQ(button.enabled, c.enabled);
  }
}

TEST_F(TaskbarFixture, InstallAddsOnceThenUpdatesAndForceAddsAgain) {
  install();
  // Storing flags asks nothing of the backend; the change becomes visible at the next refresh.
  store_flags({true, true});
  refresh_thumb_buttons(false);
  refresh_thumb_buttons(true);  // the platform lost the buttons
  refresh_thumb_buttons(false);
  // The forced refresh adds the buttons again without a second "prepare", and the refresh after it
  // goes back to updating.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "add paused", "update playing+track",
                                                 "add playing+track", "update playing+track"}));
}

TEST_F(TaskbarFixture, FailedPrepareAndFailedAddAreTriedAgainAtTheNextRefresh) {
  log.prepare_results = {false};
  log.add_results = {false};
  install();
  refresh_thumb_buttons(false);
  refresh_thumb_buttons(false);
  refresh_thumb_buttons(false);
  // The failed prepare stops install() before any add. The first refresh prepares and fails to
  // add, the second only adds, and the third finds the buttons in place and updates. A step that
  // succeeded is not repeated.
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"prepare failed", "prepare", "add paused failed", "add paused", "update paused"}));
}

TEST_F(TaskbarFixture, PressesOfTheThreeButtonsEmitTheirActionsAndOthersNothing) {
  install();
  // 1000 and 1004 lie just outside the three button ids, so they catch a range check that is off
  // by one.
  for (int id : {1000, 1001, 1002, 1003, 1004, 0}) press_button(id);
  EXPECT_EQ(events(), (std::vector<std::string>{"taskbar-media-action previous", "taskbar-media-action toggle-play",
                                                "taskbar-media-action next"}));
  EXPECT_EQ(current_flags().playing, false) << "a press changes nothing by itself";
}

TEST_F(TaskbarFixture, CommandStoresFlagsAndPostsOneRefreshPerCallInOrder) {
  install();
  const CommandTable table = build_command_table();
  Runtime runtime(1, 1);
  AppState app{Settings{}, &shell, &runtime};
  const auto call = [&](const Json& args) { return table.call("update_taskbar_playback_state", args, {app, ""}); };

  Answer first = call({{"isPlaying", false}, {"hasTrack", true}});
  Answer second = call({{"isPlaying", true}, {"hasTrack", true}});
  EXPECT_TRUE(first.ok && second.ok);
  EXPECT_TRUE(first.value.is_null());
  // The flags are stored during the call, but the backend is not touched until the shell runs its
  // posted work.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "add paused"})) << "refreshes run after the answers";
  EXPECT_TRUE(current_flags().playing && current_flags().has_track);

  shell.drain();
  // Both entries say "playing" although the first call reported a paused song: a refresh reads the
  // flags when it runs, not when it is posted. Two calls give two refreshes; they are not merged.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "add paused", "update playing+track", "update playing+track"}));

  // The text "true" is not taken as a boolean. `hasTrack` is valid here and differs from the
  // stored flag, so storing it before both arguments are checked would show below.
  Answer wrong = call({{"isPlaying", "true"}, {"hasTrack", false}});
  EXPECT_FALSE(wrong.ok);
  EXPECT_NE(wrong.error().find("invalid args `isPlaying`"), std::string::npos) << wrong.error();
  EXPECT_TRUE(current_flags().playing && current_flags().has_track) << "flags unchanged after an argument error";
}

TEST_F(TaskbarFixture, WithoutAMainWindowTheCommandOnlyStoresTheFlags) {
  install();
  // The backend stays installed with the fixture's shell; only the command runs on a shell without
  // a main window.
  HeadlessShell windowless;
  const CommandTable table = build_command_table();
  Runtime runtime(1, 1);
  AppState app{Settings{}, &windowless, &runtime};
  Answer answer = table.call("update_taskbar_playback_state", {{"isPlaying", true}, {"hasTrack", false}}, {app, ""});
  EXPECT_TRUE(answer.ok);
  EXPECT_TRUE(current_flags().playing);
  EXPECT_FALSE(current_flags().has_track);
  windowless.drain();  // nothing was posted
  EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "add paused"}));
}

TEST_F(TaskbarFixture, NowPlayingReportsReachTheBackendAndAJumpIsASeek) {
  install();
  const CommandTable table = build_command_table();
  Runtime runtime(1, 1);
  AppState app{Settings{}, &shell, &runtime};
  const auto report = [&](const char* id, const char* title, Json position) {
    return table.call("update_now_playing",
                      {{"trackId", id}, {"title", title}, {"artist", "A"}, {"album", ""}, {"artworkUrl", ""},
                       {"duration", 200}, {"position", position}, {"canGoNext", true}, {"canGoPrevious", false},
                       {"volume", 0.5}},
                      {app, ""});
  };
  // Paused, so the expected position stays where it was reported.
  for (const auto& [id, title, position] : std::vector<std::tuple<const char*, const char*, Json>>{
           {"1", "One", 10}, {"1", "One", 10.5}, {"1", "One", 60}, {"2", "Two", 0}}) {
    const Answer answer = report(id, title, position);
    EXPECT_TRUE(answer.ok) << answer.error();
  }
  // From 10 to 10.5 is too small a step to count as a seek, while 10.5 to 60 is one. The move back
  // to 0 is not, because the track id changed with it.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"prepare", "add paused", "now One", "now One", "now One seeked",
                                                 "now Two"}));
  // The position must be a number that is not negative; a numeric string and null are refused too.
  for (const Json& bad : {Json(-1), Json("3"), Json(nullptr)}) EXPECT_FALSE(report("2", "Two", bad).ok) << bad;
}

TEST_F(TaskbarFixture, NowPlayingRefusesNumbersOutsideTheirRanges) {
  install();
  const CommandTable table = build_command_table();
  Runtime runtime(1, 1);
  AppState app{Settings{}, &shell, &runtime};
  const Json song = {{"trackId", "1"}, {"title", "One"}, {"artist", "A"}, {"album", ""}, {"artworkUrl", ""},
                     {"duration", 200}, {"position", 10}, {"canGoNext", true}, {"canGoPrevious", false},
                     {"volume", 0.5}};
  const Json huge = 9223372036854775808.0;  // 2^63
  const std::tuple<const char*, Json, bool> cases[] = {
      {"volume", 0, true},        {"volume", 1, true},          {"volume", 1.5, false},  {"volume", huge, false},
      {"volume", -0.1, false},    {"position", 1e9, true},      {"position", huge, false},
      {"duration", huge, false},  {"duration", 1e9 + 1, false},
  };
  for (const auto& [key, value, accepted] : cases) {
    Json args = song;
    args[key] = value;
    const Answer answer = table.call("update_now_playing", args, {app, ""});
    EXPECT_EQ(answer.ok, accepted) << key << " " << value;
    if (!accepted) {
      EXPECT_NE(answer.error().find(key), std::string::npos) << answer.error();
    }
  }
}

TEST(NowPlayingPosition, FollowsTheClockOnlyWhilePlayingAndStaysWithinTheSong) {
  const auto start = std::chrono::steady_clock::now();
  NowPlaying song;
  song.position = 100;
  song.duration = 101;
  song.reported = start;
  // The times are computed from one starting point and passed in, so the test needs no waiting and
  // its results are exact.
  const auto later = start + std::chrono::milliseconds(500);
  EXPECT_DOUBLE_EQ(position_at(song, false, later), 100);
  EXPECT_DOUBLE_EQ(position_at(song, true, later), 100.5);
  // 100 plus 5 seconds would be 105, but the song ends at 101.
  EXPECT_DOUBLE_EQ(position_at(song, true, start + std::chrono::seconds(5)), 101);
  song.duration = 0;  // unknown length: no bound
  EXPECT_DOUBLE_EQ(position_at(song, true, start + std::chrono::seconds(5)), 105);
}

}  // namespace
}  // namespace fenwa::taskbar

namespace fenwa::taskbar {
namespace {

TEST_F(TaskbarFixture, PlaybackObserversHearSongsAndFlagsWithThePositionOfNow) {
  install();
  const CommandTable table = build_command_table();
  Runtime runtime(1, 1);
  AppState app{Settings{}, &shell, &runtime};
  // Kept by the observer, which stays installed for the process.
  auto heard = std::make_shared<std::vector<std::pair<double, bool>>>();
  add_playback_observer([heard](const NowPlaying& song, bool playing) { heard->emplace_back(song.position, playing); });
  const auto flags = [&](bool playing) {
    EXPECT_TRUE(table.call("update_taskbar_playback_state", {{"isPlaying", playing}, {"hasTrack", true}}, {app, ""}).ok);
  };
  flags(true);
  EXPECT_TRUE(table.call("update_now_playing",
                         {{"trackId", "1"}, {"title", "One"}, {"artist", "A"}, {"album", ""}, {"artworkUrl", ""},
                          {"duration", 200}, {"position", 10}, {"canGoNext", true}, {"canGoPrevious", false},
                          {"volume", 0.5}},
                         {app, ""})
                  .ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  flags(false);
  ASSERT_EQ(heard->size(), 3u);
  EXPECT_NEAR((*heard)[1].first, 10, 0.1);
  EXPECT_TRUE((*heard)[1].second);
  EXPECT_GE((*heard)[2].first, 10.3) << "the pause comes with the position run on while it played";
  EXPECT_LT((*heard)[2].first, 12);
  EXPECT_FALSE((*heard)[2].second);
}

}  // namespace
}  // namespace fenwa::taskbar
