#pragma once
#include "host/command_table.h"

namespace fenwa {

// Adds `update_taskbar_playback_state`.
void add_taskbar_commands(CommandTable& table);

}  // namespace fenwa
