/*
 * Runs the update logic against scripted peers instead of a real feed or installer. Commands go
 * through the command table with the feed base pointed at a local HTTP server, so a call covers
 * settings, the request, manifest parsing and version choice. The installed-copy path gets its
 * manager from a factory whose fake logs the steps and can fail at a chosen one. The startup check
 * runs on a real runtime, and its outcome is read from the headless shell's emitted events after
 * that runtime has ended.
 */
#include "host/desktop/updater.h"
#include "host/desktop/updater_commands.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/app_state.h"
#include "host/command_list.h"
#include "host/desktop/package_install.h"
#include "host/tests/fake_http_server.h"
#include "host/shell/headless_shell.h"

namespace fenwa::updater {
namespace {

// A feed at "<origin>/fenwa/linux" that answers its manifest with `body`.
struct FakeFeed {
  testing::FakeHttpServer server;

  // The handler captures by copy because it runs on later requests, after these parameters are
  // gone. The route is registered before the server starts, so no request can miss it.
  FakeFeed(std::string body, int status = 200, std::string content_type = "application/json") {
    server.routes().Get("/fenwa/linux/releases.linux.json",
                        [=](const httplib::Request&, httplib::Response& response) {
                          response.status = status;
                          response.set_content(body, content_type);
                        });
    server.start();
  }
  std::string base() const { return server.origin() + "/fenwa/linux"; }
};

struct UpdateCommands : ::testing::Test {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  // Takes pointers to the two members above, so it must stay declared after them: members are
  // built in order and destroyed in reverse, which keeps both alive for as long as `app`.
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();

  Answer call(const char* name, const std::string& feed_base) {
    app.settings.update_feed_base = feed_base;
    return table.call(name, Json::object(), {app, ""});
  }
};

TEST_F(UpdateCommands, CheckForUpdatesReadsTheFeedManifest) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    Json expected;  // the version text or null, or for a failure the start of its error text
    bool fails = false;
  };
  // The expectations hold while the running version is 0.0.61. For 0.0.70 and 0.0.9, text order
  // would put 9 after 7 and pick the wrong one; by number 70 wins. 0.0.61-rc.1 ranks below 0.0.61
  // and so is no update. Among the skipped assets, a bare 7, a numeric Version, a `v` prefix, a
  // missing Type and a null Type each rule an entry out; three of them carry versions above
  // 0.0.63, so accepting one would change the answer.
  const Case cases[] = {
      {"newer full package",
       R"({"Assets":[{"PackageId":"Fenwa","Version":"0.0.62","Type":"Full","FileName":"Fenwa-0.0.62-full.nupkg",
           "SHA1":"x","SHA256":"y","Size":1,"NotesMarkdown":"","NotesHtml":""}]})",
       200, "0.0.62"},
      {"equal version", R"({"Assets":[{"Version":"0.0.61","Type":"Full"}]})", 200, nullptr},
      {"only deltas", R"({"Assets":[{"Version":"0.0.62","Type":"Delta"},{"Version":"1.0.0","Type":"Delta"}]})", 200,
       nullptr},
      {"FULL in capitals", R"({"Assets":[{"Version":"0.0.62","Type":"FULL"}]})", 200, "0.0.62"},
      {"numeric not text order",
       R"({"Assets":[{"Version":"0.0.70","Type":"Full"},{"Version":"0.0.9","Type":"Full"}]})", 200, "0.0.70"},
      {"pre-release of a newer version", R"({"Assets":[{"Version":"0.0.62-beta.1","Type":"Full"}]})", 200,
       "0.0.62-beta.1"},
      {"pre-release of the running version", R"({"Assets":[{"Version":"0.0.61-rc.1","Type":"Full"}]})", 200,
       nullptr},
      {"unusable assets skipped",
       R"({"Assets":[7,{"Version":62,"Type":"Full"},{"Version":"v0.0.99","Type":"Full"},{"Version":"0.0.98"},
           {"Version":"0.0.63","Type":"Full"},{"Version":"0.0.97","Type":null}]})",
       200, "0.0.63"},
      {"manifest text kept", R"({"Assets":[{"Version":"0.0.62+build.5","Type":"Full"}]})", 200, "0.0.62+build.5"},
      {"status ignored", R"({"Assets":[{"Version":"0.0.62","Type":"Full"}]})", 500, "0.0.62"},
      {"404 page", "<html><body>Not Found</body></html>", 404, "解析更新清单失败: ", true},
      {"deeper than the reader takes", R"({"Assets":)" + std::string(300, '[') + std::string(300, ']') + "}", 200,
       "解析更新清单失败: ", true},
      {"no Assets", R"({"assets":[]})", 200, "更新清单缺少 Assets 字段", true},
      {"Assets not an array", R"({"Assets":{}})", 200, "更新清单缺少 Assets 字段", true},
      {"not an object", R"([{"Assets":[]}])", 200, "更新清单缺少 Assets 字段", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case starts with an empty request log, which the count of one below
    // relies on.
    FakeFeed feed(c.body, c.status);
    const Answer answer = call("check_for_updates", feed.base());
    if (c.fails) {
      ASSERT_FALSE(answer.ok);
      // `rfind` with position 0 can match only at the start, so 0 means the error begins with the
      // expected text; any detail after it is left free.
      EXPECT_EQ(answer.error().rfind(c.expected.get<std::string>(), 0), 0u) << answer.error();
    } else {
      ASSERT_TRUE(answer.ok) << answer.error();
      EXPECT_EQ(answer.value, c.expected);
    }
    const auto requests = feed.server.requests();
    // Failing answers also cost exactly one request, so a bad manifest or status causes no retry.
    // The assertion guards the index below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/fenwa/linux/releases.linux.json");
  }
}

TEST_F(UpdateCommands, CheckForUpdatesReportsAnUnreachableFeed) {
  std::string base;
  {
    FakeFeed gone("{}");
    base = gone.base();
  }  // stopped: nothing listens on its port any more
  const Answer answer = call("check_for_updates", base);
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error().rfind("请求更新清单失败: ", 0), 0u) << answer.error();
  EXPECT_GT(answer.error().size(), std::string("请求更新清单失败: ").size());
}

TEST_F(UpdateCommands, ApplyUpdateOutsideAnInstallationFailsWithoutDownloading) {
  // The feed offers a newer version, so the refusal cannot come from having nothing to install.
  FakeFeed feed(R"({"Assets":[{"Version":"0.0.62","Type":"Full"}]})");
  const Answer answer = call("apply_update", feed.base());
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.error(), "开发调试模式下不支持自动安装升级包，请使用正式安装版本运行升级。");
  // An empty log shows that the command refuses before any request to the feed.
  EXPECT_TRUE(feed.server.requests().empty());
}

TEST(PackageInstall, OnlyTheExecutableListedAsAFileOfThePackage) {
  // `mkdtemp` writes the final name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/fenwa-dpkg-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path info = pattern;
  std::ofstream(info / "fenwa.list") << "/.\n/usr\n/usr/bin\n/usr/bin/fenwa\n/usr/share/applications/com.quelmint.fenwa.desktop\n";
  std::ofstream(info / "other.list") << "/usr/local/bin/fenwa\n";
  const struct {
    const char* executable;
    bool installed;
  } cases[] = {
      {"/usr/bin/fenwa", true},
      {"/usr/bin", false},                  // a folder of the package, not the binary
      {"/usr/bin/fen", false},              // a prefix of a listed file
      {"/usr/local/bin/fenwa", false},      // another package's file
      {"/work/build-dev/host/fenwa", false},  // a development build
      {"", false},                          // the system did not tell
  };
  for (const auto& c : cases) {
    EXPECT_EQ(installed_by_package_manager(c.executable, info), c.installed) << c.executable;
  }
  EXPECT_FALSE(installed_by_package_manager("/usr/bin/fenwa", info / "missing"));
  std::filesystem::remove_all(info);
}

TEST_F(UpdateCommands, ReleasePageOnlyForAPackageInstall) {
  // The test binary is no file of the package: a development build keeps the
  // apply path, so the UI gets no release page.
  app.settings.update_release_page = "https://example.invalid/releases/";
  const Answer answer = table.call("update_release_page", Json::object(), {app, ""});
  ASSERT_TRUE(answer.ok) << answer.error();
  EXPECT_EQ(answer.value, nullptr);
}

// An installed copy's framework, scripted.
struct FakeFramework {
  std::optional<std::string> available;
  std::string failing_step;  // "create", "check", "download" or "apply"
  std::vector<std::string> steps;

  class Manager final : public UpdateManager {
   public:
    explicit Manager(FakeFramework& framework) : framework_(framework) {}
    std::optional<std::string> check() override {
      framework_.step("check");
      return framework_.available;
    }
    void download() override { framework_.step("download"); }
    // A `[[noreturn]]` function must not return, so the fake throws even when the script lets this
    // step succeed.
    [[noreturn]] void apply_and_restart() override {
      framework_.step("apply");
      throw std::logic_error("the fake framework never ends the process");
    }

   private:
    FakeFramework& framework_;
  };

  // The step is logged before it throws, so a failing step is the last entry in `steps`.
  void step(const std::string& name) {
    steps.push_back(name);
    if (name == failing_step) throw std::runtime_error(name + " failed in the framework");
  }
  ManagerFactory factory() {
    // The lambda and its managers refer to this object, so it must outlive them.
    return [this](const std::string& feed_base) -> std::unique_ptr<UpdateManager> {
      EXPECT_EQ(feed_base, "http://feed/fenwa/win");
      step("create");
      return std::make_unique<Manager>(*this);
    };
  }
};

// Catches `UpdateError` alone: the framework's `std::runtime_error` would escape and fail the
// test, so a returned text also proves the conversion. The fallback text makes a missing failure
// show up as a mismatch.
std::string error_of(const std::function<void()>& run) {
  try {
    run();
  } catch (const UpdateError& error) {
    return error.what();
  }
  return "no error";
}

TEST(UpdaterInstalled, TheFrameworkAnswersAndItsFailuresKeepTheirText) {
  FakeFramework framework;
  framework.available = "0.0.62";
  EXPECT_EQ(check_update_version("http://feed/fenwa/win", framework.factory()), "0.0.62");
  framework.available.reset();
  EXPECT_EQ(check_update_version("http://feed/fenwa/win", framework.factory()), std::nullopt);

  // These messages are compared whole: unlike feed failures, framework failures get no prefix.
  framework.failing_step = "create";
  EXPECT_EQ(error_of([&] { check_update_version("http://feed/fenwa/win", framework.factory()); }),
            "create failed in the framework");
  framework.failing_step = "check";
  EXPECT_EQ(error_of([&] { check_update_version("http://feed/fenwa/win", framework.factory()); }),
            "check failed in the framework");
}

TEST(UpdaterInstalled, ApplyDownloadsAndAppliesOnlyWhenAnUpdateExists) {
  FakeFramework framework;
  apply_update("http://feed/fenwa/win", framework.factory());
  EXPECT_EQ(framework.steps, (std::vector<std::string>{"create", "check"})) << "nothing to apply: nothing downloaded";

  framework.steps.clear();
  framework.available = "0.0.62";
  framework.failing_step = "download";
  EXPECT_EQ(error_of([&] { apply_update("http://feed/fenwa/win", framework.factory()); }),
            "download failed in the framework");
  EXPECT_EQ(framework.steps, (std::vector<std::string>{"create", "check", "download"}));

  framework.steps.clear();
  framework.failing_step = "apply";
  EXPECT_EQ(error_of([&] { apply_update("http://feed/fenwa/win", framework.factory()); }),
            "apply failed in the framework");
  EXPECT_EQ(framework.steps, (std::vector<std::string>{"create", "check", "download", "apply"}));
}

// Waits until the feed has been asked, then ends the runtime, which lets a
// running check finish first.
void run_startup_check(HeadlessShell& shell, FakeFeed& feed) {
  // Kept in an optional so that it can be ended at a chosen moment, while `app`, handed to the
  // scheduled check, still exists.
  std::optional<Runtime> runtime(std::in_place, 1, 1);
  AppState app{Settings{}, &shell, &*runtime};
  app.settings.update_feed_base = feed.base();
  app.settings.update_check_delay_ms = 200;
  schedule_startup_update_check(app);
  EXPECT_TRUE(feed.server.requests().empty()) << "the check waits for the delay";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline stops a check that never runs from hanging the test; the callers' count of one
  // request then fails.
  while (feed.server.requests().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The request is logged before its answer has been processed, so the loop alone is not enough.
  // After this, a finished check has emitted its event and callers can read the shell.
  runtime.reset();
}

TEST(UpdaterStartup, AnnouncesANewerVersionOnceAfterTheDelay) {
  HeadlessShell shell;
  FakeFeed feed(R"({"Assets":[{"Version":"0.0.62","Type":"Full"}]})");
  run_startup_check(shell, feed);
  EXPECT_EQ(feed.server.requests().size(), 1u);
  const auto events = shell.emitted();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "update-available");
  EXPECT_EQ(events[0].second, "0.0.62");
}

TEST(UpdaterStartup, StaysSilentWithoutANewerVersionOrOnFailure) {
  for (const char* body : {R"({"Assets":[{"Version":"0.0.61","Type":"Full"}]})", "<html>oops</html>"}) {
    HeadlessShell shell;
    FakeFeed feed(body);
    run_startup_check(shell, feed);
    // Without this count, a check that never ran would look just like a silent one.
    EXPECT_EQ(feed.server.requests().size(), 1u) << body;
    EXPECT_TRUE(shell.emitted().empty()) << body;
  }
}

}  // namespace
}  // namespace fenwa::updater
