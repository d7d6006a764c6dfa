// Async commands on a busy runtime: lookups that wait on a silent lyrics
// service hold back neither a cached lyric nor each other.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "host/command_list.h"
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
  std::atomic<int> hanging_answers{0};  // outlives the runtime, which waits for the lookups
  {
    testing::SilentServer silent;
    HeadlessShell shell;
    Runtime runtime;  // the host's own sizes
    AppState app{Settings{}, &shell, &runtime};
    app.settings.lyrics_base = app.settings.lyrics_api_base = silent.origin();
    const CommandTable table = build_command_table();
    auto request = [](const char* track) {
      return Json{{"trackId", track}, {"title", "Song"}, {"artist", "Artist"}, {"duration", 200}};
    };

    // More hanging lookups than the runtime has workers.
    for (const char* track : {"a", "b", "c"}) {
      table.dispatch("fetch_qq_lyrics", request(track), CallContext{app, ""},
                     [&](Answer) { ++hanging_answers; });
    }
    const Answer cached = table.call("fetch_qq_lyrics", request("cached"), CallContext{app, ""});
    ASSERT_TRUE(cached.ok) << cached.error();
    EXPECT_EQ(cached.value, "[00:01.00]Kept");
    // The lookups overlap: each holds its own connection.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (silent.connections() < 3 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(silent.connections(), 3);
    EXPECT_EQ(hanging_answers, 0) << "the lookups were still waiting on the service";

    // Closing the connections lets the lookups end; the runtime waits for them.
    silent.stop();
  }
  unsetenv("XDG_DATA_HOME");
  fs::remove_all(data_home);
}

}  // namespace
}  // namespace fenwa
