#pragma once
// The shell's own commands (shell_*): what the platform shell offers the UI
// besides the application's command table — window controls, the start-up
// deep links, the key-value store and the URL opener.
#include <optional>
#include <string>
#include <vector>

#include "host/command_table.h"
#include "host/shell/kv_store.h"

namespace fenwa {

struct ShellComponents {
  KvStores& stores;
  std::optional<std::vector<std::string>> startup_deep_links;
};

// Adds the shell_* commands; `components` must outlive the table.
void add_shell_commands(CommandTable& table, ShellComponents& components);

}  // namespace fenwa
