#pragma once
// The main window's geometry and what the host does on its events.
#include <string>

#include "host/shell/shell.h"

namespace fenwa {

// Restores the size and position saved in config.json: the size when both
// width and height are saved (each at least the minimum), the position when
// both x and y are. Failures are ignored.
void restore_geometry(Shell& shell, const std::string& label, WindowSize minimum);

// Resized or moved: trims memory while minimised, else, while not maximised,
// saves the inner size and outer position when the size is at least the
// minimum. Close requested or destroyed: ends the process at once with exit
// code 0. Failures are silent.
void on_main_window_event(Shell& shell, const std::string& label, WindowSize minimum, WindowEvent event);

}  // namespace fenwa
