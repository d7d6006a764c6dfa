// The contract every shell keeps, run on the headless shell and on the window
// backend this program is linked with (under the test's Xvfb display, which
// has no window manager: the X server applies every move and resize itself).
// The backend serves the contract's own page (page/index.html) as the app's
// files; the page answers the test's probes through the command bridge.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/command_answer.h"
#include "host/json_document.h"
#include "host/shell/embedded_files.h"
#include "host/shell/headless_shell.h"
#include "host/shell/platform_shell.h"
#include "host/shell/window_config.h"
#include "host/tests/shell_contract/event_loop.h"
#include "host/tests/shell_contract/pointer.h"

namespace fenwa {

std::span<const EmbeddedFile> contract_page();  // page/, embedded at build time

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The windows of the geometry rows load a page the app does not have: the shell is what is tested.
constexpr const char* kNoPage = "/contract-test";

// Whether the engine sends the app scheme's statuses and headers to the page.
constexpr bool kEngineSendsHeaders = FENWA_CONTRACT_ENGINE_SENDS_HEADERS;

// What the pages called and what the shell sent outside, in order.
struct PageCall {
  std::string caller;
  std::string name;
  json args;
};
std::vector<PageCall>& page_calls() {
  static std::vector<PageCall> calls;
  return calls;
}
std::vector<std::string>& opened_outside() {
  static std::vector<std::string> urls;
  return urls;
}

struct Headless {
  static constexpr bool kGeometry = false;  // records windows only
  static constexpr bool kPages = false;
  static Shell& shell() {
    static HeadlessShell shell;
    return shell;
  }
  static bool run_until(const std::function<bool()>& done, std::chrono::milliseconds = {}) {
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
  static constexpr bool kPages = true;
  static Shell& shell() {
    // One per process: a toolkit opens once. Left to the process's end.
    static PlatformShell* shell = [] {
      ShellOptions options;
      options.data_dir = data_dir();
      options.ui_files = contract_page();
      options.open_outside = [](const std::string& url) { opened_outside().push_back(url); };
      return make_platform_shell(std::move(options), [](const std::string& caller, const std::string& name,
                                                        const JsonNode& args, Reply reply) {
               page_calls().push_back({caller, name, json::parse(to_json(args).dump())});
               reply(Answer::success(true));
             }).release();
    }();
    return *shell;
  }
  static bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    return testing::run_events_until(done, limit);
  }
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

  // The test's window on the contract page, at a known place; the page's id once it has started.
  std::string page;
  void open_page() {
    WindowConfig config{label, "contract", "/index.html", {400, 300}, std::nullopt, true, true, true};
    shell.create_window(config);
    shell.set_position(label, {60, 60});
    ASSERT_TRUE(Driver::run_until([&] { return calls("contract.ready").size() == 1; })) << "the page never started";
    page = calls("contract.ready").front().args.value("page", "");
  }
  // The calls of this test's page named `name`.
  std::vector<PageCall> calls(const std::string& name, std::size_t from = 0) const {
    std::vector<PageCall> found;
    for (std::size_t i = from; i < page_calls().size(); ++i) {
      if (page_calls()[i].caller == label && page_calls()[i].name == name) found.push_back(page_calls()[i]);
    }
    return found;
  }
  // Runs the page's probe `name`; its answer, or nullopt when the page did not answer.
  std::optional<json> probe(const std::string& name, const json& arg = nullptr) {
    const std::size_t from = page_calls().size();
    shell.emit("contract.probe", {{"page", page}, {"probe", name}, {"arg", arg}});
    std::optional<json> value;
    Driver::run_until([&] {
      for (const PageCall& call : calls("contract.result", from)) {
        if (call.args.value("probe", "") == name && call.args.value("page", "") == page) value = call.args.at("value");
      }
      return value.has_value();
    });
    return value;
  }
  // Whether the page opened is still the one shown, answering: it did not
  // leave, and it did not load again.
  bool stays() {
    Driver::run_until([] { return false; }, 1500ms);  // what was started lands
    return probe("ping") == json(true) && calls("contract.ready").size() == 1;
  }
  // A user's click on the page, near its corner (a box over the window sits in its middle).
  void click() {
    ASSERT_TRUE(settles_at(&Shell::outer_position, WindowPosition{60, 60}));
    const std::size_t from = page_calls().size();
    ASSERT_TRUE(testing::click_screen_at(60 + 20, 60 + 20));
    ASSERT_TRUE(Driver::run_until([&] { return !calls("contract.clicked", from).empty(); })) << "the click missed";
  }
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

TYPED_TEST(ShellContract, APlaceNoScreenShowsIsPulledBackOntoTheScreen) {
  if constexpr (!TypeParam::kGeometry) GTEST_SKIP() << "no geometry without a window";
  this->open({640, 480});
  ASSERT_TRUE(this->settles_at(&Shell::inner_size, WindowSize{640, 480}));
  const struct {
    WindowPosition wanted, expected;
  } cases[] = {
      {{-300, 90}, {-300, 90}},   // partly off the left edge: its top strip still shows
      {{5000, 3000}, {1280, 600}},  // beyond the 1920x1080 test screen: into its corner
      {{200, -2000}, {200, 0}},     // above it
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(this->shell.set_position(this->label, c.wanted));
    EXPECT_TRUE(this->settles_at(&Shell::outer_position, c.expected)) << c.wanted.x << "," << c.wanted.y;
  }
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
  const json payload = {{"n", 1}, {"text", "中文 \"quoted\" </script>"}, {"list", {1, nullptr, true}}};
  if constexpr (!TypeParam::kPages) {
    auto& headless = static_cast<HeadlessShell&>(this->shell);
    const auto before = headless.emitted().size();
    bool ran = false;
    this->shell.post_to_main([&] { ran = true; });
    EXPECT_FALSE(ran);
    this->shell.emit("probe", payload);
    TypeParam::run_until([&] { return ran; });
    ASSERT_EQ(headless.emitted().size(), before + 1);
    EXPECT_EQ(headless.emitted().back().first, "probe");
  } else {
    ASSERT_NO_FATAL_FAILURE(this->open_page());
    const std::size_t from = page_calls().size();
    bool ran = false;
    this->shell.post_to_main([&] { ran = true; });
    this->shell.emit("contract.echo", payload);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(this->calls("contract.echo", from).empty());  // not inside emit()
    ASSERT_TRUE(TypeParam::run_until([&] { return !this->calls("contract.echo", from).empty(); }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(this->calls("contract.echo", from).front().args.at("payload"), payload);
  }
}

// The app's origin as its page sees it: what fetch() gets. An engine that
// cannot send response headers or statuses (Qt WebEngine 6.4) refuses what it
// does not serve, and the entry page then carries its policy itself.
TYPED_TEST(ShellContract, TheAppsOriginAnswersThePageAsTheSchemeSays) {
  if constexpr (!TypeParam::kPages) GTEST_SKIP() << "no page without a window";
  ASSERT_NO_FATAL_FAILURE(this->open_page());
  struct Row {
    const char* path;
    const char* method;
    int status;  // 0: refused, or unreadable across origins
  };
  for (const Row& row : {Row{"/", "GET", 200}, Row{"/index.html", "GET", 200}, Row{"/missing.js", "GET", 404},
                         Row{"/index.html", "POST", 403}, Row{"app://elsewhere/index.html", "GET", 0}}) {
    const std::string name = std::string(row.method) + " " + row.path;
    const auto answer = this->probe("fetch", {{"path", row.path}, {"method", row.method}});
    ASSERT_TRUE(answer) << name;
    const bool failed = answer->value("failed", false);
    if (row.status == 0) {
      EXPECT_TRUE(failed || answer->value("status", 0) == 403) << name << ": " << answer->dump();
      continue;
    }
    if (row.status != 200 && !kEngineSendsHeaders) {
      EXPECT_TRUE(failed) << name << ": " << answer->dump();
      continue;
    }
    ASSERT_FALSE(failed) << name;
    EXPECT_EQ(answer->value("status", 0), row.status) << name;
    if (kEngineSendsHeaders) {
      EXPECT_EQ(answer->value("cache", json()), "no-cache") << name;
    }
    if (row.status != 200) continue;
    EXPECT_TRUE(answer->value("nonced", false)) << name;
    if (kEngineSendsHeaders) {
      EXPECT_NE(answer->value("policy", std::string()).find("script-src"), std::string::npos) << name;
    }
  }
  // The policy holds on either road: the page's own script runs by its nonce, an added one without it does not.
  EXPECT_EQ(this->probe("policy"), (json{{"nonce", true}, {"unnonced_ran", false}}));
}

// Where the page may go without the user: nowhere outside the app.
TYPED_TEST(ShellContract, AScriptDoesNotTakeThePageOutsideNorOpensAnything) {
  if constexpr (!TypeParam::kPages) GTEST_SKIP() << "no page without a window";
  ASSERT_NO_FATAL_FAILURE(this->open_page());
  opened_outside().clear();
  for (const char* url : {"http://127.0.0.1:59999/outside", "data:text/html,gone"}) {
    ASSERT_EQ(this->probe("navigate", url), json(true)) << url;
    EXPECT_TRUE(this->stays()) << url;
  }
  EXPECT_EQ(this->probe("open", "http://127.0.0.1:59999/window"), json(true));  // no window
  EXPECT_TRUE(this->stays());
  EXPECT_EQ(opened_outside(), std::vector<std::string>{});
}

// Neither engine asks before a script takes the top frame to about:blank
// (WebKitGTK tells no frame before a response, and about:blank has none; Qt
// WebEngine 6.4 does not ask at all): the app's page loads again once it shows.
TYPED_TEST(ShellContract, AScriptTakingThePageToABlankOneGetsTheAppsPageBack) {
  if constexpr (!TypeParam::kPages) GTEST_SKIP() << "no page without a window";
  ASSERT_NO_FATAL_FAILURE(this->open_page());
  ASSERT_EQ(this->probe("navigate", "about:blank"), json(true));
  ASSERT_TRUE(TypeParam::run_until([&] { return this->calls("contract.ready").size() == 2; })) << "no page came back";
  this->page = this->calls("contract.ready").back().args.value("page", "");
  EXPECT_EQ(this->probe("ping"), json(true));
  EXPECT_TRUE(opened_outside().empty());
}

// What the user's click sends outside goes to the system's handler (here the
// test's opener), and the page stays.
TYPED_TEST(ShellContract, ALinkTheUserClicksLeavesThroughTheOpener) {
  if constexpr (!TypeParam::kPages) GTEST_SKIP() << "no page without a window";
  ASSERT_NO_FATAL_FAILURE(this->open_page());
  struct Row {
    json arm;
    const char* opened;
  };
  const Row rows[] = {
      {{{"href", "http://127.0.0.1:59999/clicked"}}, "http://127.0.0.1:59999/clicked"},
      {{{"href", "http://127.0.0.1:59999/blank"}, {"window", "_blank"}}, "http://127.0.0.1:59999/blank"},
      {{{"open", "http://127.0.0.1:59999/opened"}}, "http://127.0.0.1:59999/opened"},
  };
  for (const Row& row : rows) {
    opened_outside().clear();
    ASSERT_EQ(this->probe("arm", row.arm), json(true));
    ASSERT_NO_FATAL_FAILURE(this->click());
    TypeParam::run_until([] { return !opened_outside().empty(); });
    EXPECT_EQ(opened_outside(), std::vector<std::string>{row.opened}) << row.arm.dump();
    EXPECT_TRUE(this->stays()) << row.arm.dump();
  }
  opened_outside().clear();
}

// The bridge answers the app's own top frame only, by the per-start token.
TYPED_TEST(ShellContract, TheBridgeRefusesOtherFramesAndMessagesWithoutTheToken) {
  if constexpr (!TypeParam::kPages) GTEST_SKIP() << "no page without a window";
  ASSERT_NO_FATAL_FAILURE(this->open_page());
  const auto frame = this->probe("frame");
  ASSERT_TRUE(frame) << "the frame did not report";
  EXPECT_EQ(frame->value("bridge", ""), "undefined");
  EXPECT_EQ(frame->value("event", ""), "undefined");
  for (const char* text : {"not json", R"({"name":"contract.hit"})", R"({"token":"","name":"contract.hit"})",
                           R"({"token":"wrong","name":"contract.hit","args":{}})", R"({"token":5,"name":"contract.hit"})",
                           R"(["contract.hit"])", R"({"token":"wrong","name":"contract.hit")"}) {
    const auto sent = this->probe("raw", text);
    ASSERT_TRUE(sent) << text;
    EXPECT_NE(*sent, "no transport") << text;
    EXPECT_EQ(this->probe("ping"), json(true)) << text;  // the page keeps answering
  }
  this->stays();
  for (const PageCall& call : page_calls()) EXPECT_NE(call.name, "contract.hit") << call.caller;
}

// Script dialogs: alert informs without waiting; prompt and the leave-page
// question show no box (prompt answers null, the page stays). confirm waits
// for the user's answer in a box, which a test without a human cannot give.
TYPED_TEST(ShellContract, ScriptDialogsAnswerAsTheDialogPolicySays) {
  if constexpr (!TypeParam::kPages) GTEST_SKIP() << "no page without a window";
  ASSERT_NO_FATAL_FAILURE(this->open_page());
  // A box shown by mistake is noticed, then closed (a modal one would hold the test).
  const auto boxes_during = [&](const std::function<void()>& run) {
    const int before = testing::shown_windows();
    std::future<int> watched = std::async(std::launch::async, [] {
      std::this_thread::sleep_for(2500ms);
      const int shown = testing::shown_windows();
      testing::press_escape();
      return shown;
    });
    run();
    TypeParam::run_until([&] { return watched.wait_for(0s) == std::future_status::ready; }, 10s);
    TypeParam::run_until([] { return false; }, 500ms);  // the Escape lands
    return watched.get() - before;
  };
  // The leave-page question is asked only of a page the user has used.
  ASSERT_EQ(this->probe("arm", json::object()), json(true));
  ASSERT_NO_FATAL_FAILURE(this->click());
  std::optional<json> waited;
  EXPECT_EQ(boxes_during([&] { waited = this->probe("alert"); }), 1);
  ASSERT_TRUE(waited);
  EXPECT_LT(waited->get<int>(), 1000);
  std::optional<json> typed;
  EXPECT_EQ(boxes_during([&] { typed = this->probe("prompt"); }), 0);
  EXPECT_EQ(typed, json(nullptr));
  EXPECT_EQ(boxes_during([&] { this->probe("leave", "/index.html?left"); }), 0);
  EXPECT_TRUE(this->stays());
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
