#pragma once
// The GTK 3 + WebKitGTK 4.1 backend of the platform seam: the windows with
// their web views, the app's own origin serving the embedded UI, the command
// bridge, events, dialogs, developer tools and the main-thread task queue.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "host/shell/gtk/app_scheme.h"
#include "host/shell/gtk/bridge.h"
#include "host/shell/platform_shell.h"
#include "host/shell/window_config.h"

namespace fenwa {

class GtkShell : public PlatformShell {
 public:
  // gtk_init must have run (make_platform_shell runs it).
  GtkShell(ShellOptions options, CallRouter router);
  ~GtkShell() override;

  void create_window(const WindowConfig& config) override;
  [[noreturn]] void run() override;

  void emit(const std::string& event, const nlohmann::json& payload) override;
  void post_to_main(std::function<void()> task) override;
  bool has_window(const std::string& label) const override;
  void toggle_devtools(const std::string& caller) override;
  std::optional<bool> is_minimized(const std::string& label) const override;
  std::optional<bool> is_maximized(const std::string& label) const override;
  std::optional<WindowSize> inner_size(const std::string& label) const override;
  std::optional<WindowPosition> outer_position(const std::string& label) const override;
  bool set_size(const std::string& label, WindowSize size) override;
  bool set_position(const std::string& label, WindowPosition position) override;
  bool show(const std::string& label) override;
  bool hide(const std::string& label) override;
  bool minimize(const std::string& label) override;
  bool toggle_maximize(const std::string& label) override;
  bool close(const std::string& label) override;
  bool start_drag(const std::string& label) override;
  void on_window_event(const std::string& label, std::function<void(WindowEvent)> handler) override;
  void message(const std::string& text) override;

 private:
  struct Window {
    GtkShell* shell = nullptr;
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<Bridge> bridge;
    std::vector<std::function<void(WindowEvent)>> handlers;
  };
  Window* find(const std::string& label) const;
  static void notify(Window& window, WindowEvent event);

  ShellOptions options_;
  bool gpu_compositing_;
  AppSchemeContent scheme_content_;
  WebKitWebContext* context_ = nullptr;
  CallRouter router_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
};

}  // namespace fenwa
