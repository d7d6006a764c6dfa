#pragma once
// The window seam as the rest of the host sees it. The headless shell
// (--invoke and tests) implements it, and so does every window backend (GTK +
// WebKitGTK, Qt WebEngine) through the window base (window_base.h), made by
// make_platform_shell (platform_shell.h); nothing above this interface knows
// which one runs.
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fenwa {

// Physical pixels.
struct WindowSize {
  int width = 0;
  int height = 0;
};
struct WindowPosition {
  int x = 0;
  int y = 0;
};

struct WindowConfig;  // window_config.h

enum class WindowEvent { Resized, Moved, CloseRequested, Destroyed };

class Shell {
 public:
  virtual ~Shell() = default;

  // Creates a window with its web view loading the configured entry page;
  // nothing when a window of that label exists. Main thread only.
  virtual void create_window(const WindowConfig& config) = 0;
  // Sends a host event to every web view of the application.
  virtual void emit(const std::string& event, const nlohmann::json& payload) = 0;
  // Runs `task` on the main thread's event loop, after whatever runs now.
  // Safe to call from any thread.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Whether the window labelled `label` exists.
  virtual bool has_window(const std::string& label) const = 0;
  // Opens or closes the developer tools of the web view `caller` (a web view
  // label). Throws CommandError when the caller is not a window's web view.
  virtual void toggle_devtools(const std::string& caller) = 0;

  // Window queries of the window `label`; nullopt when the window does not
  // exist or cannot answer. Main thread only, like every window call below.
  virtual std::optional<bool> is_minimized(const std::string& label) const = 0;
  virtual std::optional<bool> is_maximized(const std::string& label) const = 0;
  virtual std::optional<WindowSize> inner_size(const std::string& label) const = 0;
  virtual std::optional<WindowPosition> outer_position(const std::string& label) const = 0;
  // Window setters; false when the window does not exist.
  virtual bool set_size(const std::string& label, WindowSize size) = 0;
  virtual bool set_position(const std::string& label, WindowPosition position) = 0;
  // show brings the window back from hidden or minimised and raises it; hide unmaps it.
  virtual bool show(const std::string& label) = 0;
  virtual bool hide(const std::string& label) = 0;
  virtual bool minimize(const std::string& label) = 0;
  virtual bool toggle_maximize(const std::string& label) = 0;
  virtual bool close(const std::string& label) = 0;
  // Starts moving the window with the mouse button that is held down now.
  virtual bool start_drag(const std::string& label) = 0;
  // Calls `handler` on the main thread for every event of the window `label`.
  virtual void on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) = 0;

  // A native message box with `text`; returns at once, without waiting for it to close.
  virtual void message(const std::string& text) = 0;
};

// The shell of a window backend: it also creates the windows and runs the
// main thread's event loop.
class PlatformShell : public Shell {
 public:
  // Runs the event loop until the process ends.
  [[noreturn]] virtual void run() = 0;
};

}  // namespace fenwa
