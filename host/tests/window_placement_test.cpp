// Kept window positions against the screens there are now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shell/window_placement.h"

namespace fenwa {
namespace {

// A 1920x1080 primary screen with a 40 px panel at the top, and a 1280x1024
// screen to its right.
const std::vector<WorkArea> kTwoScreens = {{{0, 40}, {1920, 1040}}, {{1920, 0}, {1280, 1024}}};

struct Case {
  std::string name;
  WindowPosition wanted;
  WindowSize size;
  std::vector<WorkArea> areas;
  WindowPosition expected;
};

TEST(WindowPlacement, KeepsWhatCanBeReachedAndMovesTheRestIntoTheNearestWorkArea) {
  const std::vector<Case> cases = {
      {"on the primary screen", {100, 90}, {1200, 800}, kTwoScreens, {100, 90}},
      {"on the second screen", {2000, 100}, {1200, 800}, kTwoScreens, {2000, 100}},
      {"mostly off the right edge, its strip still shows", {3100, 100}, {1200, 800}, kTwoScreens, {3100, 100}},
      {"across both screens", {1500, 300}, {1200, 800}, kTwoScreens, {1500, 300}},
      {"on a screen that went away, to the right", {3400, 200}, {1200, 800}, kTwoScreens, {2000, 200}},
      {"the second screen gone", {2000, 100}, {1200, 800}, {kTwoScreens[0]}, {720, 100}},
      {"its strip under the top panel", {100, 0}, {1200, 800}, kTwoScreens, {100, 40}},
      {"above every screen", {300, -900}, {1200, 800}, kTwoScreens, {300, 40}},
      {"far left and below", {-5000, 5000}, {360, 84}, kTwoScreens, {0, 996}},
      {"larger than the screen: its corner at the area's", {-3000, 50}, {2400, 1300}, {kTwoScreens[0]}, {0, 40}},
      {"no screens known", {-3000, -3000}, {800, 600}, {}, {-3000, -3000}},
      {"coordinates at the ends of int", {2147483000, -2147483000}, {800, 600}, kTwoScreens, {2400, 0}},
  };
  for (const Case& c : cases) {
    const WindowPosition placed = reachable_position(c.wanted, c.size, c.areas);
    EXPECT_EQ(placed.x, c.expected.x) << c.name;
    EXPECT_EQ(placed.y, c.expected.y) << c.name;
  }
}

}  // namespace
}  // namespace fenwa
