// Feeds random argument objects to every command of the application's table.
// Input: a command name, a newline, then the JSON arguments. A name not in
// the table picks a command by its hash, so every command is reached.
//
// Checks: nothing crashes (the sanitizers watch memory and undefined
// behaviour), every answer is valid JSON text, and a call refused with an
// argument error wrote nothing: neither the store nor config.json changed.
// Commands that reach outside the process (network, other programs, the
// process's own end) only have their arguments checked.
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "host/command_list.h"
#include "host/json_reader.h"
#include "host/shell/headless_shell.h"

namespace {

using namespace fenwa;

const std::set<std::string, std::less<>> kReachOutside = {"open_sound_settings", "fetch_qq_lyrics",
                                                          "check_for_updates", "apply_update"};

struct World {
  HeadlessShell shell;
  Runtime runtime{1, 1};
  AppState app{Settings{}, &shell, &runtime};
  CommandTable table = build_command_table();
  std::filesystem::path config_file;
};

World* world = nullptr;

std::string file_state(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "fenwa-fuzz-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  world = new World;
  world->app.store = open_library_store();
  world->config_file = root / "config" / "com.quelmint.fenwa" / "config.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string::npos) return 0;
  Json args;
  try {
    args = read_json(std::string_view(input).substr(newline + 1));
  } catch (const JsonReadError&) {
    return 0;
  }

  const std::string name = input.substr(0, newline);
  const auto& commands = world->table.commands();
  const Command* command = world->table.find(name);
  if (!command) command = &commands[std::hash<std::string>{}(name) % commands.size()];

  if (kReachOutside.count(command->name)) {
    try {
      checked_args(*command, args);
    } catch (const CommandError&) {
    }
    return 0;
  }

  sqlite3* db = world->app.store->lock().db();
  const int changes_before = sqlite3_total_changes(db);
  const std::string config_before = file_state(world->config_file);
  Answer answer = world->table.call(command->name, args, CallContext{world->app, ""});
  world->shell.drain();
  const std::string text = json_text(answer.value);
  try {
    read_json(text);
  } catch (const JsonReadError& error) {
    fail(std::string("answer is not JSON: ") + error.what());
  }
  if (!answer.ok && answer.error().rfind("invalid args", 0) == 0) {
    if (sqlite3_total_changes(db) != changes_before) fail(command->name + " wrote the store: " + answer.error());
    if (file_state(world->config_file) != config_before) fail(command->name + " wrote config.json");
  }
  return 0;
}
