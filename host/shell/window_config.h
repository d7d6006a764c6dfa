#pragma once
// The configuration record a backend creates a window from.
#include <algorithm>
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
  bool always_on_top = false;             // stays above the other windows
};

// `size` cut to the screen's work area `area`: a window restored from a larger
// screen, or opening on a small one, gets a size the screen can hold, not one
// reaching under the panels.
inline WindowSize within(WindowSize size, WindowSize area) {
  return {std::min(size.width, area.width), std::min(size.height, area.height)};
}

// The minimum a window keeps on a screen with work area `area`: its configured
// minimum cut to the work area, so a screen smaller than the minimum (a
// 1366x768 laptop) still holds the whole window and the window manager can
// shrink it to fit.
inline std::optional<WindowSize> minimum_within(const WindowConfig& config, WindowSize area) {
  if (!config.minimum_size) return std::nullopt;
  return within(*config.minimum_size, area);
}

// The size a window opens at: its initial size within the work area, but never
// below its minimum on that screen.
inline WindowSize opening_size(const WindowConfig& config, WindowSize area) {
  WindowSize size = within(config.initial_size, area);
  if (const auto minimum = minimum_within(config, area)) {
    size.width = std::max(size.width, minimum->width);
    size.height = std::max(size.height, minimum->height);
  }
  return size;
}

// The main window of the application.
inline WindowConfig main_window_config() {
  return {"main", "Fenwa", "/index.html", {1600, 960}, WindowSize{1280, 860}, false, false, true};
}

}  // namespace fenwa
