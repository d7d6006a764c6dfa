#pragma once
#include "host/app_state.h"
#include "host/command_table.h"

namespace fenwa {

// Adds `desktop_settings_get`, `desktop_settings_set` and `update_window_focus`.
void add_presence_commands(CommandTable& table);

// Starts the song notifications and the chat presence of the application (set-up, main thread).
void install_desktop_presence(AppState& app);

}  // namespace fenwa
