// Which plays count for scrobbling, from the UI's reports over time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/scrobble/play_tracker.h"

namespace fenwa::scrobble {
namespace {

using Clock = std::chrono::steady_clock;

// One step of a case: at second `at`, the UI reports the song `track`
// (empty: none) of `duration` at `position`, playing or paused.
struct Step {
  double at;
  std::string track;
  double duration;
  double position;
  bool playing;
};

struct Case {
  const char* name;
  std::vector<Step> steps;
  double check_at;  // a last check without a report
  std::vector<std::string> counted;
  std::vector<std::string> announced;
};

Clock::time_point at(double seconds) {
  return Clock::time_point(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
}

TEST(PlayTracker, CountsHalfOrFourMinutesOfListeningOfSongsOverThirtySeconds) {
  const std::vector<Case> cases = {
      {"half of a short song", {{0, "a", 100, 0, true}}, 50, {"a"}, {"a"}},
      {"not yet half", {{0, "a", 100, 0, true}}, 49.5, {}, {"a"}},
      {"four minutes of a long song", {{0, "a", 1200, 0, true}}, 240, {"a"}, {"a"}},
      {"30 s songs never count", {{0, "a", 30, 0, true}}, 30, {}, {"a"}},
      {"31 s songs count at 15.5 s", {{0, "a", 31, 0, true}}, 15.5, {"a"}, {"a"}},
      {"paused time is no listening", {{0, "a", 100, 0, true}, {20, "a", 100, 20, false}, {200, "a", 100, 20, true}},
       229, {}, {"a"}},
      {"resumed listening adds up", {{0, "a", 100, 0, true}, {20, "a", 100, 20, false}, {200, "a", 100, 20, true}},
       230, {"a"}, {"a"}},
      {"a seek forward adds nothing", {{0, "a", 100, 0, true}, {5, "a", 100, 90, true}}, 49, {}, {"a"}},
      {"a song skipped early", {{0, "a", 100, 0, true}, {10, "b", 100, 0, true}}, 59, {}, {"a", "b"}},
      {"a song changed after it counted", {{0, "a", 100, 0, true}, {55, "b", 100, 0, true}}, 60, {"a"}, {"a", "b"}},
      {"the same song played again", {{0, "a", 100, 0, true}, {100, "a", 100, 0.5, true}}, 150, {"a", "a"},
       {"a", "a"}},
      {"loaded but never played", {{0, "a", 100, 0, false}}, 500, {}, {}},
      {"the length known later", {{0, "a", 0, 0, true}, {3, "a", 100, 3, true}}, 50, {"a"}, {"a"}},
      {"nothing loaded", {{0, "", 0, 0, true}}, 500, {}, {}},
  };
  for (const Case& c : cases) {
    PlayTracker tracker;
    std::vector<std::string> counted;
    std::vector<std::string> announced;
    for (const Step& step : c.steps) {
      const auto changes = tracker.report({step.track, "T " + step.track, "Artist", "", step.duration, step.position, step.playing},
                                          at(step.at), 1'700'000'000 + static_cast<std::int64_t>(step.at));
      if (changes.counted) counted.push_back(changes.counted->track_id);
      if (changes.now_playing) announced.push_back(changes.now_playing->track_id);
    }
    if (auto last = tracker.check(at(c.check_at))) counted.push_back(last->track_id);
    EXPECT_EQ(counted, c.counted) << c.name;
    EXPECT_EQ(announced, c.announced) << c.name;
  }
}

TEST(PlayTracker, APlayCarriesItsStartAndTheTimeLeftToCount) {
  PlayTracker tracker;
  tracker.report({"a", "Song", "Artist", "Album", 200.4, 0, true}, at(10), 1'700'000'010);
  ASSERT_TRUE(tracker.due_in(at(10)));
  EXPECT_EQ(tracker.due_in(at(10))->count(), 100200);
  tracker.report({"a", "Song", "Artist", "Album", 200.4, 30, false}, at(40), 1'700'000'040);
  EXPECT_FALSE(tracker.due_in(at(40))) << "no timer while paused";
  tracker.report({"a", "Song", "Artist", "Album", 200.4, 30, true}, at(100), 1'700'000'100);
  const auto counted = tracker.check(at(170.2));
  ASSERT_TRUE(counted);
  EXPECT_EQ(counted->listened_at, 1'700'000'010) << "the start of the play";
  EXPECT_EQ(counted->duration, 200);
  EXPECT_EQ(counted->album, "Album");
  EXPECT_FALSE(tracker.check(at(500))) << "a play counts once";
  EXPECT_FALSE(tracker.due_in(at(500)));
}

}  // namespace
}  // namespace fenwa::scrobble
