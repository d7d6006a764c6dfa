#pragma once
// The window base every window backend fills. It owns the label -> window
// map, the lookup and guard of every window call (an unknown label answers
// false or nullopt before the backend is asked), the conversion between the
// seam's physical pixels and the toolkit's logical ones (rounded), the cut to
// the screen's work area, the window events with their handlers, the events
// to pages and the route of page calls to the command table.
//
// A backend derives its window type from WindowBase::Window and implements
// the protected *_impl methods, each on a window that exists; beside them it
// has only its transport (the page bridge, the app scheme's reply, the
// main-thread queue) and its factory, make_platform_shell. It reports its
// toolkit's window signals through geometry_changed, state_changed,
// close_requested and destroyed.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/shell/platform_shell.h"
#include "host/shell/window_config.h"
#include "host/shell/window_placement.h"

namespace fenwa {

class WindowBase : public PlatformShell {
 public:
  struct Window {
    virtual ~Window() = default;
    std::string label;

   private:
    friend class WindowBase;
    std::vector<std::function<void(WindowEvent)>> handlers;
    std::optional<WindowSize> last_size;  // logical, as last reported
    std::optional<WindowPosition> last_position;
    bool closing = false;            // its close-requested handlers run now
    bool hidden_by_handler = false;  // one of them hid it instead (into the tray)
  };

  ~WindowBase() override = default;

  void create_window(const WindowConfig& config) final;
  void emit(const std::string& event, const nlohmann::json& payload) final;
  void post_to_main(std::function<void()> task) final;
  bool has_window(const std::string& label) const final;
  void toggle_devtools(const std::string& caller) final;
  std::optional<bool> is_minimized(const std::string& label) const final;
  std::optional<bool> is_maximized(const std::string& label) const final;
  std::optional<WindowSize> inner_size(const std::string& label) const final;
  std::optional<WindowPosition> outer_position(const std::string& label) const final;
  bool set_size(const std::string& label, WindowSize size) final;
  bool set_position(const std::string& label, WindowPosition position) final;
  bool show(const std::string& label) final;
  bool hide(const std::string& label) final;
  bool minimize(const std::string& label) final;
  bool toggle_maximize(const std::string& label) final;
  bool close(const std::string& label) final;
  bool start_drag(const std::string& label) final;
  void on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) final;
  void message(const std::string& text) final;

 protected:
  explicit WindowBase(CallRouter router) : router_(std::move(router)) {}

  // Hands one page call of the window `label` to the command table.
  void route(const std::string& label, const std::string& name, const JsonNode& args, Reply reply) const;
  // The toolkit's window signals. geometry_changed sends Resized when the
  // size changed and Moved when the position did (both when both did);
  // state_changed (minimised, maximised, restored) sends Resized;
  // close_requested sends CloseRequested and answers whether the close goes
  // on: false when a handler hid the window instead, which the backend then
  // keeps; destroyed sends Destroyed and then forgets the window, after the
  // current task.
  void geometry_changed(Window& window);
  void state_changed(Window& window);
  bool close_requested(Window& window);
  void destroyed(Window& window);

  // Opens the window of `config` at `size` (logical pixels, already within
  // the work area), keeping at least `minimum`.
  virtual std::unique_ptr<Window> create_window_impl(const WindowConfig& config, WindowSize size,
                                                     std::optional<WindowSize> minimum) = 0;
  // Sends the event to the window's page.
  virtual void deliver_impl(Window& window, const std::string& event, const nlohmann::json& payload) = 0;
  virtual void post_impl(std::function<void()> task) = 0;
  // The work area (the screen less the desktop's panels) of the screen of
  // `window`, or of the primary screen for nullptr; logical pixels.
  virtual WindowSize work_area_impl(const Window* window) const = 0;
  // The work areas of every screen, the primary one first; logical pixels.
  // A position set is kept where the window can be reached on one of them
  // (window_placement.h).
  virtual std::vector<WorkArea> work_areas_impl() const = 0;
  // Physical pixels per logical pixel.
  virtual double scale_impl(const Window& window) const = 0;
  virtual WindowSize size_impl(const Window& window) const = 0;          // logical
  virtual WindowPosition position_impl(const Window& window) const = 0;  // logical
  virtual void set_size_impl(Window& window, WindowSize size) = 0;
  virtual void set_position_impl(Window& window, WindowPosition position) = 0;
  // nullopt when the toolkit cannot tell yet (a window never shown).
  virtual std::optional<bool> is_minimized_impl(const Window& window) const = 0;
  virtual bool is_maximized_impl(const Window& window) const = 0;
  virtual void toggle_devtools_impl(Window& window) = 0;
  virtual void show_impl(Window& window) = 0;  // shows, restores and raises
  virtual void hide_impl(Window& window) = 0;
  virtual void minimize_impl(Window& window) = 0;
  virtual void toggle_maximize_impl(Window& window) = 0;
  virtual void close_impl(Window& window) = 0;
  // false when the toolkit cannot start a move now.
  virtual bool start_drag_impl(Window& window) = 0;
  // A box with `text` over `parent` (nullptr: no window); returns at once.
  virtual void message_impl(Window* parent, const std::string& text) = 0;

  template <typename T>
  static T& as(Window& window) {
    return static_cast<T&>(window);
  }
  template <typename T>
  static const T& as(const Window& window) {
    return static_cast<const T&>(window);
  }
  // Every open window, for a backend's own tear-down.
  std::map<std::string, std::unique_ptr<Window>>& windows() { return windows_; }

 private:
  Window* find(const std::string& label) const;
  // false for an unknown label, else runs the backend's `impl` on the window.
  bool call(const std::string& label, void (WindowBase::*impl)(Window&));
  static void notify(Window& window, WindowEvent event);

  CallRouter router_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
};

// Logical pixels to physical ones and back, rounded to the nearest pixel.
WindowSize to_physical(WindowSize size, double scale);
WindowPosition to_physical(WindowPosition position, double scale);
WindowSize to_logical(WindowSize size, double scale);
WindowPosition to_logical(WindowPosition position, double scale);

}  // namespace fenwa
