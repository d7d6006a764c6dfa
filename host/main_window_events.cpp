#include "host/main_window_events.h"

#include <unistd.h>

#include "host/shell/memory.h"

namespace fenwa {

void on_main_window_event(Shell& shell, const std::string& label, WindowSize, WindowEvent event) {
  switch (event) {
    case WindowEvent::Resized:
    case WindowEvent::Moved:
      if (shell.is_minimized(label).value_or(false)) {
        trim_memory();
        return;
      }
      return;
    case WindowEvent::CloseRequested:
    case WindowEvent::Destroyed:
      _exit(0);
  }
}

}  // namespace fenwa
