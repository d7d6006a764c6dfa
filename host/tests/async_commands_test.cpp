// Async commands on a busy runtime: lookups that wait on a silent lyrics
// service hold back neither a cached lyric, a store command nor each other,
// and end together after their one time limit.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "host/command_list.h"
#include "host/app_state.h"
#include "host/db/library_store.h"
#include "host/shell/headless_shell.h"
#include "host/tests/silent_server.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

TEST(AsyncCommands, LookupsOnASilentServiceHoldBackNoOtherCommand) {
  char pattern[] = "/tmp/fenwa-async-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path data_home = pattern;
  setenv("XDG_DATA_HOME", pattern, 1);
  fs::create_directories(data_home / "com.quelmint.fenwa" / "lyrics");
  std::ofstream(data_home / "com.quelmint.fenwa" / "lyrics" / "cached.lrc") << "[00:01.00]Kept";
  // Outlive the runtime, which waits for the lookups.
  std::mutex answers_mutex;
  std::vector<Answer> hanging_answers;
  {
    testing::SilentServer silent;
    HeadlessShell shell;
    Runtime runtime;  // the host's own sizes
    AppState app{Settings{}, &shell, &runtime};
    app.settings.lyrics_base = app.settings.lyrics_api_base = silent.origin();
    app.store = open_library_store();
    const CommandTable table = build_command_table();
    auto request = [](const char* track) {
      return Json{{"trackId", track}, {"title", "Song"}, {"artist", "Artist"}, {"duration", 200}};
    };
    auto answered = [&] {
      std::lock_guard lock(answers_mutex);
      return hanging_answers.size();
    };

    // More hanging lookups than the runtime has workers.
    for (const char* track : {"a", "b", "c"}) {
      table.dispatch("fetch_qq_lyrics", request(track), CallContext{app, ""}, [&](Answer answer) {
        std::lock_guard lock(answers_mutex);
        hanging_answers.push_back(std::move(answer));
      });
    }
    const Answer cached = table.call("fetch_qq_lyrics", request("cached"), CallContext{app, ""});
    ASSERT_TRUE(cached.ok) << cached.error();
    EXPECT_EQ(cached.value, "[00:01.00]Kept");
    const Answer history = table.call("db_get_history", Json::object(), CallContext{app, ""});
    EXPECT_TRUE(history.ok) << history.error();
    // The lookups overlap: each holds its own connection.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (silent.connections() < 3 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(silent.connections(), 3);
    EXPECT_EQ(answered(), 0u) << "the lookups were still waiting on the service";

    // The service never answers: each lookup's one time limit for its three
    // attempts ends it with the search's failure text. The first attempt waits
    // out the whole limit, so no lookup connects again (three request
    // timeouts of their own would have made nine connections).
    const auto started = std::chrono::steady_clock::now();
    while (answered() < 3 && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(answers_mutex);
    ASSERT_EQ(hanging_answers.size(), 3u);
    for (const Answer& answer : hanging_answers) {
      EXPECT_EQ(answer.error(), "QQ 音乐搜索请求失败: the task's time limit has passed");
    }
    EXPECT_EQ(silent.connections(), 3) << "a lookup tried again after its time limit";
  }
  unsetenv("XDG_DATA_HOME");
  fs::remove_all(data_home);
}

}  // namespace
}  // namespace fenwa
