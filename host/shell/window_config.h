#pragma once
// The configuration record a backend creates a window from.
#include <optional>
#include <string>

#include "host/shell/shell.h"

namespace fenwa {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string entry_page;                 // embedded path the web view loads
  WindowSize initial_size;                // logical pixels
  std::optional<WindowSize> minimum_size; // logical pixels
  bool decorations = true;
  bool visible = true;
  bool shadow = true;
};

// The main window of the application.
inline WindowConfig main_window_config() {
  return {"main", "Fenwa", "/index.html", {1600, 960}, WindowSize{1280, 860}, false, false, true};
}

}  // namespace fenwa
