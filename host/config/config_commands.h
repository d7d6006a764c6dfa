#pragma once
#include "host/command_table.h"

namespace fenwa {

// load_config, save_config, get_device_id.
void add_config_commands(CommandTable& table);

}  // namespace fenwa
