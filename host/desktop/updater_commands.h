#pragma once
#include "host/command_table.h"

namespace fenwa {

// Adds `check_for_updates` and `apply_update`.
void add_update_commands(CommandTable& table);

}  // namespace fenwa
