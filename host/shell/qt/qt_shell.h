#pragma once
// The Qt 6 WebEngine (Chromium) window backend: the toolkit's side of the
// window base (window_base.h), the app scheme's transport, the page bridge
// and the main-thread queue.
#include <QApplication>
#include <QWebEngineProfile>

#include <memory>

#include "host/shell/page_settings.h"
#include "host/shell/qt/app_scheme.h"
#include "host/shell/window_base.h"

namespace fenwa {

class QtShell : public WindowBase {
 public:
  // The QApplication must exist (make_platform_shell makes it). `playback`:
  // the Widevine module found and whether the engine was given it.
  QtShell(ShellOptions options, CallRouter router, PlaybackOffer playback);
  ~QtShell() override;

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
  struct QtWindowEntry;

  ShellOptions options_;
  PlaybackOffer playback_;
  std::string bridge_token_;  // known only to the page script
  AppSchemeContent scheme_content_;
  QWebEngineProfile* profile_ = nullptr;
  std::unique_ptr<AppSchemeHandler> scheme_;
};

}  // namespace fenwa
