// The fenwa: link handler registered and unregistered in the MIME handler
// database of a temporary home. GIO reads the XDG folders once per process,
// so the round trip runs in a child process of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/platform/deep_link_handler.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Exits 0 when every step answers as expected, else 1 with the failed step on
// stderr; either way the home is removed first (the child made its own).
void round_trip(const fs::path& home) {
  auto fail = [&home](const char* step) {
    std::fprintf(stderr, "failed: %s\n", step);
    fs::remove_all(home);
    std::exit(1);
  };
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_DIRS", (home / "system").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (home / "system").c_str(), 1);
  unsetenv("XDG_CURRENT_DESKTOP");
  fs::create_directories(home / "data" / "applications");
  fs::create_directories(home / "config");
  std::ofstream(home / "data" / "applications" / "com.quelmint.fenwa.desktop")
      << "[Desktop Entry]\nType=Application\nName=Fenwa\nExec=/bin/true %u\nMimeType=x-scheme-handler/fenwa;\n";

  if (!register_deep_link_handler()) fail("register");
  if (!is_deep_link_handler_registered()) fail("registered after register");
  if (read_file(home / "config" / "mimeapps.list").find("x-scheme-handler/fenwa=com.quelmint.fenwa.desktop") ==
      std::string::npos) {
    fail("the user's database names the entry");
  }
  unregister_deep_link_handler();
  if (is_deep_link_handler_registered()) fail("not registered after unregister");
  if (!register_deep_link_handler() || !is_deep_link_handler_registered()) fail("registered again");
  fs::remove_all(home);
  std::exit(0);
}

TEST(DeepLinkHandler, RegisterUnregisterRoundTripInATemporaryHome) {
  std::string pattern = (fs::temp_directory_path() / "fenwa-handler-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(round_trip(home), ::testing::ExitedWithCode(0), "");
  fs::remove_all(home);
}

}  // namespace
}  // namespace fenwa
