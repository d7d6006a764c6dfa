#include "host/main_window_events.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <exception>

#include "host/config/app_config.h"
#include "host/shell/memory.h"

namespace fenwa {
namespace {

int at_most_int(std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX)); }

void save_geometry(Shell& shell, const std::string& label, WindowSize minimum) {
  const auto size = shell.inner_size(label);
  const auto position = shell.outer_position(label);
  if (!size || !position) return;
  if (size->width < minimum.width || size->height < minimum.height) return;
  AppConfig config = read_config();
  config.width = static_cast<std::uint32_t>(size->width);
  config.height = static_cast<std::uint32_t>(size->height);
  config.x = position->x;
  config.y = position->y;
  try {
    write_config(config);
  } catch (const std::exception&) {
    // Geometry saving is silent.
  }
}

}  // namespace

void restore_geometry(Shell& shell, const std::string& label, WindowSize minimum) {
  const AppConfig config = read_config();
  if (config.width && config.height) {
    shell.set_size(label, {std::max(at_most_int(*config.width), minimum.width),
                           std::max(at_most_int(*config.height), minimum.height)});
  }
  if (config.x && config.y) shell.set_position(label, {*config.x, *config.y});
}

void on_main_window_event(Shell& shell, const std::string& label, WindowSize minimum, WindowEvent event) {
  switch (event) {
    case WindowEvent::Resized:
    case WindowEvent::Moved:
      if (shell.is_minimized(label).value_or(false)) {
        trim_memory();
      } else if (!shell.is_maximized(label).value_or(false)) {
        save_geometry(shell, label, minimum);
      }
      return;
    case WindowEvent::CloseRequested:
    case WindowEvent::Destroyed:
      _exit(0);
  }
}

}  // namespace fenwa
