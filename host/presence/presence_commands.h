#pragma once
#include "host/app_state.h"
#include "host/command_table.h"

namespace fenwa {

// Adds `desktop_settings_get`, `desktop_settings_set`, `update_window_focus` and `update_ui_language`.
void add_presence_commands(CommandTable& table);

// Starts the song notifications, the chat presence and the tray icon of the
// application (set-up, main thread; the tray only with a main window).
void install_desktop_presence(AppState& app);

// The main window's close button with "close to tray" on: hides the window
// into the tray and answers true (see TrayIcon::hide_on_close).
bool hide_main_window_to_tray();

}  // namespace fenwa
