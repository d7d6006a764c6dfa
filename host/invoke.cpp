#include "host/invoke.h"

#include <iostream>
#include <memory>

#include "host/app_state.h"
#include "host/command_list.h"
#include "host/json_document.h"
#include "host/shell/headless_shell.h"

namespace fenwa {

int run_invoke(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: fenwa --invoke NAME ['JSON-ARGS']\n";
    return 2;
  }
  // Read through the host's one JSON reader (nesting depth and UTF-8 checked).
  std::unique_ptr<JsonDocument> args;
  try {
    args = std::make_unique<JsonDocument>(argc == 4 ? std::string_view(argv[3]) : std::string_view("{}"));
  } catch (const JsonReadError& error) {
    std::cerr << "the arguments are not valid JSON: " << error.what() << '\n';
    return 2;
  }
  HeadlessShell shell;
  Runtime runtime;
  AppState app{Settings::from_environment(), &shell, &runtime};
  try {
    app.store = open_library_store();
  } catch (const StoreError& error) {
    // The commands that need no store still answer; the store's say why not.
    std::cerr << "the local database cannot be opened: " << error.what() << '\n';
  }
  const CommandTable table = build_command_table();
  Answer answer = table.call_parsed(argv[2], args->root(), CallContext{app, ""});
  shell.drain();
  if (!answer.ok) {
    std::cerr << answer.error() << '\n';
    return 1;
  }
  std::cout << json_text(answer.value) << '\n';
  return 0;
}

}  // namespace fenwa
