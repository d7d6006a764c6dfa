// The main window's geometry: restored from config.json at set-up, saved on
// resize and move while neither minimised nor maximised, at most once per
// interval during a drag.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "host/config/app_config.h"
#include "host/main_window_events.h"
#include "host/shell/headless_shell.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

// A window that only remembers what it was told.
class WindowShell : public HeadlessShell {
 public:
  // Both state queries answer with a value here, so these tests don't cover a shell that can't
  // tell whether its window is minimised or maximised.
  std::optional<bool> is_minimized(const std::string&) const override { return minimized; }
  std::optional<bool> is_maximized(const std::string&) const override { return maximized; }
  std::optional<WindowSize> inner_size(const std::string&) const override { return size; }
  std::optional<WindowPosition> outer_position(const std::string&) const override { return position; }
  // Stores into the field that inner_size() reads, so the code under test gets its own change back
  // at the next query. set_position() does the same for outer_position().
  bool set_size(const std::string&, WindowSize value) override {
    size = value;
    return true;
  }
  bool set_position(const std::string&, WindowPosition value) override {
    position = value;
    return true;
  }
  bool minimized = false;
  bool maximized = false;
  // Size and position start empty, so one that is still nullopt after restore_geometry() shows
  // that the matching setter wasn't called.
  std::optional<WindowSize> size;
  std::optional<WindowPosition> position;
};

// Points XDG_CONFIG_HOME at a temporary folder that is removed before and after each test, so that
// geometry written by one test isn't there for the next.
class GeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two test runs at the same time from deleting each other's folder.
    folder_ = fs::temp_directory_path() / ("fenwa-geometry-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(folder_);
  }
  // Starts from a default AppConfig, so four nullopt arguments give a config without any geometry.
  // Tests use that as their clean start.
  static void save(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height,
                   std::optional<std::int32_t> x, std::optional<std::int32_t> y) {
    AppConfig config;
    config.width = width;
    config.height = height;
    config.x = x;
    config.y = y;
    write_config(config);
  }
  // Used in two ways: a restore raises a smaller size to it, while a resize event with a smaller
  // size isn't saved at all.
  const WindowSize minimum_{1280, 860};
  fs::path folder_;
};

TEST_F(GeometryTest, RestoreTakesTheMinimumAndNeedsBothValuesOfAPair) {
  struct Case {
    std::optional<std::uint32_t> width, height;
    std::optional<std::int32_t> x, y;
    std::optional<std::pair<int, int>> size, position;
  };
  // The second row is below 1280x860 and is raised to it. The third has a width without a height
  // and an x without a y, so neither setter is called. In the last, 4294967295 doesn't fit an int
  // and is held at 2147483647 instead of turning negative. The negative x of the first row is a
  // valid place and passes unchanged.
  const Case cases[] = {
      {1500, 1000, -20, 40, std::pair{1500, 1000}, std::pair{-20, 40}},
      {1000, 700, std::nullopt, std::nullopt, std::pair{1280, 860}, std::nullopt},
      {1500, std::nullopt, 10, std::nullopt, std::nullopt, std::nullopt},
      {4294967295u, 900, std::nullopt, 5, std::pair{2147483647, 900}, std::nullopt},
  };
  for (const Case& c : cases) {
    save(c.width, c.height, c.x, c.y);
    // A new shell for each row, or the size set by the row before would hide a missing call.
    WindowShell shell;
    restore_geometry(shell, "main", minimum_);
    EXPECT_EQ(shell.size ? std::optional(std::pair{shell.size->width, shell.size->height}) : std::nullopt, c.size);
    EXPECT_EQ(shell.position ? std::optional(std::pair{shell.position->x, shell.position->y}) : std::nullopt,
              c.position);
  }
}

// Collects the delayed writes instead of running them later.
struct Delayed {
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> tasks;
  MainWindowEvents::Schedule schedule() {
    // The callback keeps a pointer to this object, so a Delayed has to stay in place and outlive
    // the MainWindowEvents that schedules through it. The tests declare it first for that reason.
    return [this](std::chrono::milliseconds delay, std::function<void()> task) {
      tasks.emplace_back(delay, std::move(task));
    };
  }
};

TEST_F(GeometryTest, SavesOnlyAWindowNeitherMinimisedNorMaximisedAndNotBelowTheMinimum) {
  save(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  WindowShell shell;
  Delayed delayed;
  MainWindowEvents events(shell, "main", minimum_, delayed.schedule());
  shell.size = WindowSize{1400, 900};
  shell.position = WindowPosition{30, 60};

  // Each of the next three events breaks one condition: maximised, minimised, then a width of 1000
  // under the minimum of 1280 with a height that would do.
  shell.maximized = true;
  events.on_event(WindowEvent::Resized);
  shell.maximized = false;
  shell.minimized = true;
  events.on_event(WindowEvent::Moved);
  shell.minimized = false;
  shell.size = WindowSize{1000, 900};
  events.on_event(WindowEvent::Resized);
  // One read covers all three events, because a save by any of them would have left a width
  // behind.
  EXPECT_EQ(read_config().width, std::nullopt);

  shell.size = WindowSize{1400, 900};
  // A move stores the size as well as the position, so a single event fills all four values.
  events.on_event(WindowEvent::Moved);
  const AppConfig saved = read_config();
  EXPECT_EQ(saved.width, 1400u);
  EXPECT_EQ(saved.height, 900u);
  EXPECT_EQ(saved.x, 30);
  EXPECT_EQ(saved.y, 60);
  // The refused events didn't start an interval: the first acceptable one was written at once and
  // left nothing to schedule.
  EXPECT_TRUE(delayed.tasks.empty());
}

TEST_F(GeometryTest, ADragWritesOncePerIntervalAndTheLastPlaceIsKept) {
  WindowShell shell;
  shell.size = WindowSize{1400, 900};
  // The drag: the first event writes, the rest within the interval wait for
  // one delayed write (or for the close, which writes them at once).
  for (const bool closed_mid_drag : {false, true}) {
    // Clears the x of 49 that the first round left, which would otherwise satisfy the second
    // round's check without a write.
    save(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    Delayed delayed;
    // A new object for each round, so the first event of the second drag isn't held back by the
    // interval of the first.
    MainWindowEvents events(shell, "main", minimum_, delayed.schedule());
    for (int x = 0; x < 50; ++x) {
      shell.position = WindowPosition{x, 7};
      events.on_event(WindowEvent::Moved);
    }
    // Still the x of the first event, so the other 49 moves haven't touched the file yet. Together
    // they queued a single task.
    EXPECT_EQ(read_config().x, 0);
    ASSERT_EQ(delayed.tasks.size(), 1u);
    EXPECT_LE(delayed.tasks[0].first, MainWindowEvents::kWriteInterval);
    if (closed_mid_drag) {
      events.flush();
    } else {
      // The task was queued early in the drag but has to write the last place, x = 49, not the one
      // current when it was queued.
      delayed.tasks[0].second();
    }
    EXPECT_EQ(read_config().x, 49) << closed_mid_drag;
    EXPECT_EQ(read_config().y, 7);
  }
}

TEST_F(GeometryTest, ACloseEndsTheProcessUnlessTheWindowWasHiddenInstead) {
  WindowShell shell;
  Delayed delayed;
  bool hides = true;
  int asked = 0;
  // The callback's result says whether the window was hidden instead of closed. It reads `hides`
  // by reference, so changing the variable below changes the next answer.
  MainWindowEvents events(shell, "main", minimum_, delayed.schedule(), [&] {
    ++asked;
    return hides;
  });
  events.on_event(WindowEvent::CloseRequested);
  EXPECT_EQ(asked, 1) << "still running after a close that hid the window";
  hides = false;
  // EXPECT_EXIT runs the statement in a child process. The exit therefore doesn't end the test
  // run, and the child's increment of `asked` isn't seen here.
  EXPECT_EXIT(events.on_event(WindowEvent::CloseRequested), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(events.on_event(WindowEvent::Destroyed), ::testing::ExitedWithCode(0), "") << "nothing keeps a destroyed window";
}

}  // namespace
}  // namespace fenwa
