#include "host/invoke.h"

#include <iostream>

#include "host/command_list.h"
#include "host/shell/headless_shell.h"

namespace fenwa {

int run_invoke(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: fenwa --invoke NAME ['JSON-ARGS']\n";
    return 2;
  }
  Json args = Json::object();
  if (argc == 4) {
    args = Json::parse(argv[3], nullptr, false);
    if (args.is_discarded()) {
      std::cerr << "the arguments are not valid JSON\n";
      return 2;
    }
  }
  HeadlessShell shell;
  Runtime runtime;
  AppState app{Settings::from_environment(), &shell, &runtime};
  try {
    app.store = open_library_store();
  } catch (const StoreError& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  const CommandTable table = build_command_table();
  Answer answer = table.call(argv[2], args, CallContext{app, ""});
  shell.drain();
  if (!answer.ok) {
    std::cerr << answer.error() << '\n';
    return 1;
  }
  std::cout << answer.value.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  return 0;
}

}  // namespace fenwa
