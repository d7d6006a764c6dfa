#pragma once
// What the host does on the main window's events.
#include <string>

#include "host/shell/shell.h"

namespace fenwa {

// Resized or moved: trims memory while minimised, else saves the geometry
// while not maximised. Close requested or destroyed: ends the process at
// once with exit code 0.
void on_main_window_event(Shell& shell, const std::string& label, WindowSize minimum, WindowEvent event);

}  // namespace fenwa
