#pragma once
#include "host/command_table.h"

namespace fenwa {

// The application's command table, in registration order.
CommandTable build_command_table();

}  // namespace fenwa
