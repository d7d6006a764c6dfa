// The single-instance sweep, against real processes started from copies of a
// harmless program in a private folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/desktop/instance.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

// Checks how the host picks out earlier copies of itself. The path rule and the headless test are
// called directly, while the sweep runs against real children. That case copies /bin/sleep into a
// private tree, forks a child per chosen copy through start, calls terminate_instances_of once,
// then asks ended about each child. A child must have replaced its image before the sweep, because
// until then it still looks like the test program.
pid_t start(const fs::path& program) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.filename().c_str(), "30", nullptr);
    // Reached only if execl fails. _exit skips the exit handlers and buffered output this child
    // inherited from the test process.
    _exit(127);
  }
  return pid;
}

// Whether the child has ended (reaping it).
bool ended(pid_t pid) {
  int status = 0;
  // 50 tries of 20 ms give a child about one second, so a spared child costs that whole wait.
  for (int i = 0; i < 50; ++i) {
    // WNOHANG makes waitpid return 0 while the child still runs, so only a finished child equals
    // pid.
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    usleep(20000);
  }
  return false;
}

TEST(Instance, RuleForPathsAndInstallationRoot) {
  EXPECT_TRUE(is_previous_instance("/opt/fenwa/fenwa", std::nullopt, "/opt/fenwa/fenwa"));
  EXPECT_FALSE(is_previous_instance("/opt/fenwa/fenwa", std::nullopt, "/home/u/fenwa"));
  EXPECT_TRUE(is_previous_instance("/opt/app/current/fenwa", "/opt/app", "/opt/app/0.0.60/fenwa"));
  EXPECT_TRUE(is_previous_instance("/opt/app/current/fenwa", "/opt/app", "/opt/apple/fenwa"));  // plain prefix
  EXPECT_EQ(installation_root("/opt/app/Current/fenwa"), fs::path("/opt/app"));
  EXPECT_EQ(installation_root("/opt/app/bin/fenwa"), std::nullopt);
}

TEST(Instance, HeadlessRunsAreSpared) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--invoke", "db_get_history", "{}"}, true},
      {{"--invoke"}, true},
      {{}, false},
      {{"fenwa:open?token=x"}, false},
      {{"--automation"}, false},
      {{"x", "--invoke"}, false},  // only the first argument makes a headless run
  };
  for (const auto& [arguments, headless] : cases) EXPECT_EQ(is_headless_run(arguments), headless);
}

TEST(Instance, EndsCopiesUnderTheRootAndSparesOthers) {
  const fs::path base = fs::temp_directory_path() / ("fenwa-sweep-" + std::to_string(getpid()));
  fs::remove_all(base);
  const fs::path root = base / "install";
  for (const fs::path& folder : {root / "current", root / "0.0.60", base / "elsewhere"}) {
    fs::create_directories(folder);
    fs::copy_file("/bin/sleep", folder / "FenwaSweep", fs::copy_options::overwrite_existing);
  }
  fs::copy_file("/bin/sleep", base / "elsewhere" / "other", fs::copy_options::overwrite_existing);
  const pid_t sibling = start(root / "0.0.60" / "FenwaSweep");
  const pid_t same = start(root / "current" / "FenwaSweep");
  const pid_t outside = start(base / "elsewhere" / "FenwaSweep");
  const pid_t other_name = start(base / "elsewhere" / "other");
  usleep(200000);  // let them exec

  terminate_instances_of(root / "current" / "fenwasweep");  // the name compares lower-cased

  EXPECT_TRUE(ended(sibling));
  EXPECT_TRUE(ended(same));
  EXPECT_FALSE(ended(outside));
  EXPECT_FALSE(ended(other_name));
  // The spared children would sleep for 30 seconds; killing and reaping them leaves no process
  // behind.
  for (pid_t pid : {outside, other_name}) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  fs::remove_all(base);
}

}  // namespace
}  // namespace fenwa
