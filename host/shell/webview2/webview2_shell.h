#pragma once
// The Windows window backend: frameless Win32 windows, each filled by one
// WebView2 controller of the shared environment, over the window base. The
// environment's user data folder is the local data folder; the embedded UI is
// served under https://fenwa.localhost (web_resources.h), the bridge runs
// over web messages (bridge.h), navigation and script dialogs go through
// their handlers. The main window's taskbar button carries the thumbnail
// toolbar (host/desktop/thumb_bar_win.h).
#include <windows.h>

#include <WebView2.h>

#include <memory>
#include <string>
#include <vector>

#include "host/shell/app_scheme.h"
#include "host/shell/platform_shell.h"
#include "host/shell/webview2/bridge.h"
#include "host/shell/window_base.h"

namespace fenwa::webview2 {

class WebView2Shell final : public WindowBase {
 public:
  WebView2Shell(ShellOptions options, CallRouter router, ICoreWebView2Environment* environment, HWND queue);
  ~WebView2Shell() override;


  [[noreturn]] void run() override;

  // The main thread's queue window: a posted task arrives as this message.
  static constexpr UINT kRunTask = WM_APP + 1;
  // The class of the app's windows (the taskbar's toolbar finds the main window by it).
  static constexpr const wchar_t* kWindowClass = L"FenwaWindow";

 private:
  struct View;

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

  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(View& view, UINT message, WPARAM wparam, LPARAM lparam);
  // Fills `view` with its web view once the controller exists.
  void attach(View& view, ICoreWebView2Controller* controller);
  void ask(HWND parent, const std::string& text, std::function<void(bool)> answer);

  ShellOptions options_;
  ICoreWebView2Environment* environment_;
  HWND queue_;
  bool gpu_compositing_;
  AppSchemeContent content_;
  std::string token_;
};

}  // namespace fenwa::webview2
