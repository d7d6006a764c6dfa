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

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "host/fuzz/fuzz_world.h"

namespace {

using namespace fenwa;
using namespace fenwa::fuzz;

World* world = nullptr;

std::string file_state(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  world = make_world();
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
  answer_json(answer);
  if (!answer.ok && answer.error().rfind("invalid args", 0) == 0) {
    if (sqlite3_total_changes(db) != changes_before) fail(command->name + " wrote the store: " + answer.error());
    if (file_state(world->config_file) != config_before) fail(command->name + " wrote config.json");
  }
  return 0;
}
