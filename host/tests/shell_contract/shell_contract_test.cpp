// The contract every shell keeps, run on the headless shell and on the window
// backend this program is linked with (under the test's Xvfb display, which
// has no window manager: the X server applies every move and resize itself).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/command_answer.h"
#include "host/shell/headless_shell.h"
#include "host/shell/platform_shell.h"
#include "host/shell/window_config.h"
#include "host/tests/shell_contract/event_loop.h"

namespace fenwa {
namespace {

using namespace std::chrono_literals;

// The windows load a page the app does not have: the shell is what is tested.
constexpr const char* kNoPage = "/contract-test";

struct Headless {
  static constexpr bool kGeometry = false;  // records windows only
  static Shell& shell() {
    static HeadlessShell shell;
    return shell;
  }
  static bool run_until(const std::function<bool()>& done) {
    static_cast<HeadlessShell&>(shell()).drain();
    return done();
  }
};

// The web views' data of this run, removed at its end.
const std::filesystem::path& data_dir() {
  static const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fenwa-contract-" + std::to_string(::getpid()));
  return dir;
}

struct Backend {
  static constexpr bool kGeometry = true;
  static Shell& shell() {
    // One per process: a toolkit opens once. Left to the process's end.
    static PlatformShell* shell = [] {
      ShellOptions options;
      options.data_dir = data_dir();
      return make_platform_shell(std::move(options), [](const std::string&, const std::string&, const JsonNode&,
                                                         Reply reply) { reply(Answer::failure("not here")); })
          .release();
    }();
    return *shell;
  }
  static bool run_until(const std::function<bool()>& done) { return testing::run_events_until(done, 5s); }
};

template <typename Driver>
class ShellContract : public ::testing::Test {
 protected:
  Shell& shell = Driver::shell();
  // A label of this test's own, so that tests share the process's shell.
  std::string label = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<WindowEvent> events;

  // The test's window goes with the test (its handler holds the test).
  void TearDown() override {
    if (!Driver::kGeometry || !shell.close(label)) return;
    Driver::run_until([&] { return !shell.has_window(label); });
  }

  void open(WindowSize size = {640, 480}) {
    WindowConfig config{label, "contract", kNoPage, size, std::nullopt, true, true, true};
    shell.create_window(config);
    shell.on_window_event(label, [this](WindowEvent event) { events.push_back(event); });
  }
  bool saw(WindowEvent event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  template <typename T>
  bool settles_at(std::optional<T> (Shell::*query)(const std::string&) const, T expected) {
    return Driver::run_until([&] {
      const auto value = (shell.*query)(label);
      return value && std::memcmp(&*value, &expected, sizeof(T)) == 0;
    });
  }
};

using Shells = ::testing::Types<Headless, Backend>;
class ShellNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, Headless> ? "Headless" : "Backend";
  }
};
TYPED_TEST_SUITE(ShellContract, Shells, ShellNames);

TYPED_TEST(ShellContract, AWindowThatDoesNotExistAnswersNothing) {
  Shell& shell = this->shell;
  const std::string none = "no such window";
  EXPECT_FALSE(shell.has_window(none));
  EXPECT_FALSE(shell.is_minimized(none));
  EXPECT_FALSE(shell.is_maximized(none));
  EXPECT_FALSE(shell.inner_size(none));
  EXPECT_FALSE(shell.outer_position(none));
  EXPECT_FALSE(shell.set_size(none, {100, 100}));
  EXPECT_FALSE(shell.set_position(none, {0, 0}));
  EXPECT_FALSE(shell.show(none));
  EXPECT_FALSE(shell.hide(none));
  EXPECT_FALSE(shell.minimize(none));
  EXPECT_FALSE(shell.toggle_maximize(none));
  EXPECT_FALSE(shell.close(none));
  EXPECT_FALSE(shell.start_drag(none));
  EXPECT_THROW(shell.toggle_devtools(none), CommandError);
  shell.on_window_event(none, [](WindowEvent) { ADD_FAILURE() << "a handler of no window was kept"; });
}

TYPED_TEST(ShellContract, ACreatedWindowExistsAtItsSize) {
  this->open({640, 480});
  EXPECT_TRUE(this->shell.has_window(this->label));
  if constexpr (!TypeParam::kGeometry) return;
  EXPECT_TRUE(this->settles_at(&Shell::inner_size, WindowSize{640, 480}));
  // A second window of the same label is not made: the first stays.
  this->shell.create_window({this->label, "again", kNoPage, {300, 200}, std::nullopt, true, true, true});
  EXPECT_TRUE(this->settles_at(&Shell::inner_size, WindowSize{640, 480}));
  EXPECT_TRUE(this->shell.hide(this->label));
  EXPECT_TRUE(this->shell.show(this->label));
}

TYPED_TEST(ShellContract, MovesAndResizesAreReportedAndKept) {
  if constexpr (!TypeParam::kGeometry) GTEST_SKIP() << "no geometry without a window";
  this->open();
  ASSERT_TRUE(this->settles_at(&Shell::inner_size, WindowSize{640, 480}));
  this->events.clear();
  ASSERT_TRUE(this->shell.set_position(this->label, {120, 90}));
  EXPECT_TRUE(this->settles_at(&Shell::outer_position, WindowPosition{120, 90}));
  EXPECT_TRUE(TypeParam::run_until([&] { return this->saw(WindowEvent::Moved); }));
  this->events.clear();
  ASSERT_TRUE(this->shell.set_size(this->label, {700, 500}));
  EXPECT_TRUE(this->settles_at(&Shell::inner_size, WindowSize{700, 500}));
  EXPECT_TRUE(TypeParam::run_until([&] { return this->saw(WindowEvent::Resized); }));
}

TYPED_TEST(ShellContract, ASizeBeyondTheScreenIsCutToItsWorkArea) {
  if constexpr (!TypeParam::kGeometry) GTEST_SKIP() << "no geometry without a window";
  this->open();
  ASSERT_TRUE(this->shell.set_size(this->label, {5000, 4000}));
  TypeParam::run_until([] { return false; });  // let the resize land
  const auto size = this->shell.inner_size(this->label);
  ASSERT_TRUE(size);
  EXPECT_LE(size->width, 1920);  // the test display's screen
  EXPECT_LE(size->height, 1080);
}

TYPED_TEST(ShellContract, ClosingAsksThenDestroysAndForgetsTheWindow) {
  if constexpr (!TypeParam::kGeometry) GTEST_SKIP() << "the headless shell closes nothing";
  this->open();
  ASSERT_TRUE(this->shell.close(this->label));
  EXPECT_TRUE(TypeParam::run_until([&] { return !this->shell.has_window(this->label); }));
  const std::vector<WindowEvent> ends(std::find(this->events.begin(), this->events.end(), WindowEvent::CloseRequested),
                                      this->events.end());
  EXPECT_EQ(ends, (std::vector<WindowEvent>{WindowEvent::CloseRequested, WindowEvent::Destroyed}));
}

TYPED_TEST(ShellContract, EventsGoToPagesAfterTheCurrentTask) {
  if constexpr (TypeParam::kGeometry) GTEST_SKIP() << "a page's events are seen in host/tests/window";
  auto& headless = static_cast<HeadlessShell&>(this->shell);
  const auto before = headless.emitted().size();
  bool ran = false;
  this->shell.post_to_main([&] { ran = true; });
  EXPECT_FALSE(ran);
  this->shell.emit("probe", {{"n", 1}});
  TypeParam::run_until([&] { return ran; });
  ASSERT_EQ(headless.emitted().size(), before + 1);
  EXPECT_EQ(headless.emitted().back().first, "probe");
}

}  // namespace
}  // namespace fenwa

// The test display (FENWA_TEST_DESKTOP, dev/tests/desktop.sh) when one is given.
int main(int argc, char** argv) {
  if (const char* desktop = std::getenv("FENWA_TEST_DESKTOP")) {
    const auto described = nlohmann::json::parse(std::ifstream(desktop));
    setenv("DISPLAY", described.at("display").get<std::string>().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", described.at("bus").get<std::string>().c_str(), 1);
  }
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  std::filesystem::remove_all(fenwa::data_dir());
  return failed;
}
