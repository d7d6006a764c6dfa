/*
 * Restores the main window's saved geometry and saves it again as the window changes. A change is
 * written at once when the last write is long enough ago; otherwise it waits in `unwritten_`,
 * where a newer one replaces it, until a scheduled task or the end of the window flushes it.
 * `flush_scheduled_` keeps a second task from being queued meanwhile.
 */
#include "host/main_window_events.h"


#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>

#include "host/config/app_config.h"
#include "host/platform/memory.h"

namespace fenwa {
namespace {

// A saved value above INT_MAX could turn negative in a plain cast.
int at_most_int(std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX)); }

}  // namespace

void restore_geometry(Shell& shell, const std::string& label, WindowSize minimum) {
  const AppConfig config = read_config();
  if (config.width && config.height) {
    shell.set_size(label, {std::max(at_most_int(*config.width), minimum.width),
                           std::max(at_most_int(*config.height), minimum.height)});
  }
  if (config.x && config.y) shell.set_position(label, {*config.x, *config.y});
}

MainWindowEvents::MainWindowEvents(Shell& shell, std::string label, WindowSize minimum, Schedule schedule)
    : shell_(shell), label_(std::move(label)), minimum_(minimum), schedule_(std::move(schedule)) {}

void MainWindowEvents::on_event(WindowEvent event) {
  switch (event) {
    case WindowEvent::Resized:
    case WindowEvent::Moved: {
      if (shell_.is_minimized(label_).value_or(false)) {
        trim_memory();
        return;
      }
      // The file keeps the last normal geometry while the window is maximised.
      if (shell_.is_maximized(label_).value_or(false)) return;
      const auto size = shell_.inner_size(label_);
      const auto position = shell_.outer_position(label_);
      if (!size || !position) return;
      if (size->width < minimum_.width || size->height < minimum_.height) return;
      const auto now = std::chrono::steady_clock::now();
      if (!last_write_ || now - *last_write_ >= kWriteInterval) {
        write({*size, *position});
        return;
      }
      unwritten_ = Geometry{*size, *position};
      if (!flush_scheduled_) {
        flush_scheduled_ = true;
        // With a write at 0 ms and changes at 120 and 300 ms, one task is queued with a delay of
        // 380 ms and writes the second change. It captures `this`, so the object must outlive it.
        schedule_(std::chrono::ceil<std::chrono::milliseconds>(*last_write_ + kWriteInterval - now), [this] {
          flush_scheduled_ = false;
          flush();
        });
      }
      return;
    }
    case WindowEvent::CloseRequested:
    case WindowEvent::Destroyed:
      flush();
      std::_Exit(0);
  }
}

void MainWindowEvents::flush() {
  if (unwritten_) write(*unwritten_);
}

void MainWindowEvents::write(const Geometry& geometry) {
  unwritten_.reset();
  // Set before the attempt, so a failed save waits out the interval too.
  last_write_ = std::chrono::steady_clock::now();
  // Read afresh, so that only the geometry changes in what is written back.
  AppConfig config = read_config();
  config.width = static_cast<std::uint32_t>(geometry.size.width);
  config.height = static_cast<std::uint32_t>(geometry.size.height);
  config.x = geometry.position.x;
  config.y = geometry.position.y;
  try {
    write_config(config);
  } catch (const std::exception&) {
    // Geometry saving is silent.
  }
}

}  // namespace fenwa
