#pragma once
// The Qt 6 WebEngine (Chromium) backend of the platform seam: the windows
// with their web views, the app's own origin serving the embedded UI, the
// command bridge, events, dialogs, developer tools and the main-thread queue.
#include <QApplication>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <map>
#include <memory>
#include <vector>

#include "host/shell/platform_shell.h"
#include "host/shell/qt/app_scheme.h"
#include "host/shell/qt/bridge.h"
#include "host/shell/content_policy.h"
#include "host/shell/page_settings.h"
#include "host/shell/window_config.h"

namespace fenwa {

class QtShell : public PlatformShell {
 public:
  // The QApplication must exist (make_platform_shell makes it). `playback`:
  // the Widevine module found and whether the engine was given it.
  QtShell(ShellOptions options, CallRouter router, PlaybackOffer playback);
  ~QtShell() override;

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

  struct Window;

 private:
  Window* find(const std::string& label) const;

  ShellOptions options_;
  CallRouter router_;
  PlaybackOffer playback_;
  std::string bridge_token_ = new_script_nonce();  // known only to the page script
  QWebEngineProfile* profile_ = nullptr;
  std::unique_ptr<AppSchemeHandler> scheme_;
  std::map<std::string, std::unique_ptr<Window>> windows_;
};

}  // namespace fenwa
