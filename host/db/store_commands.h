#pragma once
#include "host/command_table.h"

namespace fenwa {

// The nineteen db_* commands, in the table's order.
void add_store_commands(CommandTable& table);

}  // namespace fenwa
