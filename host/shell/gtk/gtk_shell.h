/*
 * Declares the shell that fills in WindowBase's platform hooks with GTK calls. The base class
 * decides when a window is made, moved or closed and calls the _impl methods; window signals
 * travel back to it the other way. What the windows share is held here as members, and what
 * belongs to one window is in GtkWindowEntry.
 */
#pragma once
// The GTK 3 + WebKitGTK 4.1 window backend: the toolkit's side of the window
// base (window_base.h), the app scheme's transport, the page bridge and the
// main-thread queue.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "host/shell/gtk/app_scheme.h"
#include "host/shell/gtk/bridge.h"
#include "host/shell/gtk/navigation.h"
#include "host/shell/window_base.h"

namespace fenwa {

class GtkShell : public WindowBase {
 public:
  // gtk_init must have run (make_platform_shell runs it).
  GtkShell(ShellOptions options, CallRouter router);
  // Destroys the windows before the web context they use.
  ~GtkShell() override;

  [[noreturn]] void run() override;

 protected:
  std::unique_ptr<Window> create_window_impl(const WindowConfig& config, WindowSize size,
                                             std::optional<WindowSize> minimum) override;
  void deliver_impl(Window& window, const std::string& event, const nlohmann::json& payload) override;
  void post_impl(std::function<void()> task) override;
  WindowSize work_area_impl(const Window* window) const override;
  std::vector<WorkArea> work_areas_impl() const override;
  double scale_impl(const Window& window) const override;
  WindowSize size_impl(const Window& window) const override;
  WindowPosition position_impl(const Window& window) const override;
  void set_size_impl(Window& window, WindowSize size) override;
  void set_position_impl(Window& window, WindowPosition position) override;
  // Empty while the window is not yet realized and its state cannot be known.
  std::optional<bool> is_minimized_impl(const Window& window) const override;
  bool is_maximized_impl(const Window& window) const override;
  void toggle_devtools_impl(Window& window) override;
  void show_impl(Window& window) override;
  void hide_impl(Window& window) override;
  void minimize_impl(Window& window) override;
  void toggle_maximize_impl(Window& window) override;
  void close_impl(Window& window) override;
  bool start_drag_impl(Window& window) override;
  void message_impl(Window* parent, const std::string& text) override;

 private:
  struct GtkWindowEntry;

  // Keep this first of the members: the ones below are initialized from it, in this order.
  ShellOptions options_;
  bool gpu_compositing_;
  // The web context holds this member's address, and each view's policy holds a reference to
  // navigation_. Neither may move or be replaced by a temporary, and both must outlast the
  // windows.
  AppSchemeContent scheme_content_;
  NavigationHandling navigation_;
  // Owned: one reference, released in the destructor after the windows are gone.
  WebKitWebContext* context_ = nullptr;
};

}  // namespace fenwa
