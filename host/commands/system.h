#pragma once
// The system commands that belong to no other module: the desktop's sound
// settings and the developer tools of the calling window.
#include "host/command_table.h"

namespace fenwa {

// open_sound_settings (main).
void add_open_sound_settings_command(CommandTable& table);
// toggle_devtools (main).
void add_toggle_devtools_command(CommandTable& table);

}  // namespace fenwa
