#pragma once
// What the command-level fuzz targets share: a whole application without a
// window, its store and config in a fresh temporary profile, and the checks
// every answer must pass.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "host/app_state.h"
#include "host/command_list.h"
#include "host/json_reader.h"
#include "host/shell/headless_shell.h"

namespace fenwa::fuzz {

// Commands that reach outside the process (network, other programs, the
// process's own end): only their arguments are checked.
inline const std::set<std::string, std::less<>> kReachOutside = {
    "open_sound_settings",           "fetch_qq_lyrics",           "fetch_lyrics_translation", "check_for_updates",
    "apply_update",                  "scrobble_connect_listenbrainz", "scrobble_lastfm_authorise",
    "scrobble_lastfm_complete"};

struct World {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();
  std::filesystem::path config_file;
};

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The temporary profile, removed when the run ends (libFuzzer ends with exit()
// after its time is up, and on a crash the profile is of no use either).
inline std::filesystem::path& profile_root() {
  static std::filesystem::path root;
  return root;
}

// Points the data and config folders at a new temporary profile and builds
// the application there, with its store open.
inline World* make_world() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fenwa-fuzz-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  profile_root() = root;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(profile_root(), ignored);
  });
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  auto* world = new World;
  world->app.store = open_library_store();
  world->config_file = root / "config" / "com.quelmint.fenwa" / "config.json";
  return world;
}

// The answer's JSON text; fails when it does not read back as JSON.
inline std::string answer_json(const Answer& answer) {
  std::string text = json_text(answer.value);
  try {
    read_json(text);
  } catch (const JsonReadError& error) {
    fail(std::string("answer is not JSON: ") + error.what());
  }
  return text;
}

}  // namespace fenwa::fuzz
