#pragma once
// The main window's geometry and what the host does on its events.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "host/shell/shell.h"

namespace fenwa {

// Restores the size and position saved in config.json: the size when both
// width and height are saved (each at least the minimum), the position when
// both x and y are. Failures are ignored.
void restore_geometry(Shell& shell, const std::string& label, WindowSize minimum);

// What the host does on the main window's events. Resized or moved: trims
// memory while minimised, else, while not maximised and not below the minimum,
// saves the inner size and outer position to config.json, at most once per
// kWriteInterval: a change within the interval is written when it ends. Close
// requested: nothing more when `hide_on_close` hid the window (into the tray),
// else, and when destroyed, writes what is still unwritten, then ends the
// process at once with exit code 0. Failures are silent. Main thread only.
class MainWindowEvents {
 public:
  static constexpr std::chrono::milliseconds kWriteInterval{500};
  // Runs the task on the main thread once the delay has passed.
  using Schedule = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

  // Hides the window instead of its closing when it answers true.
  using HideOnClose = std::function<bool()>;

  MainWindowEvents(Shell& shell, std::string label, WindowSize minimum, Schedule schedule,
                   HideOnClose hide_on_close = {});

  void on_event(WindowEvent event);
  // Writes the geometry not written yet, if any.
  void flush();

 private:
  struct Geometry {
    WindowSize size;
    WindowPosition position;
  };
  void write(const Geometry& geometry);

  Shell& shell_;
  const std::string label_;
  const WindowSize minimum_;
  const Schedule schedule_;
  const HideOnClose hide_on_close_;
  std::optional<std::chrono::steady_clock::time_point> last_write_;
  std::optional<Geometry> unwritten_;
  bool flush_scheduled_ = false;
};

}  // namespace fenwa
