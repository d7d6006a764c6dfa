#pragma once
// The system commands that belong to no other module: the desktop's sound
// settings and the developer tools of the calling window.
#include <string>
#include <vector>

#include "host/command_table.h"

namespace fenwa {

// open_sound_settings (main).
void add_open_sound_settings_command(CommandTable& table);
// toggle_devtools (main).
void add_toggle_devtools_command(CommandTable& table);

// Starts the first program of `candidates` (each a program and its
// arguments, looked up on PATH, never through a shell) that can be started,
// without waiting for it. Throws CommandError with the system's error text of
// the last attempt when none can.
void start_first_program(const std::vector<std::vector<std::string>>& candidates);

}  // namespace fenwa
