// The media buttons on Windows: the thumbnail toolbar (thumb_bar_win.h) of
// the main window, the process's window of the window backend's class
// ("FenwaWindow", titled with the application's name). Without one (a build
// without the window) prepare() reports that nothing can be shown, so the
// buttons model keeps its state and draws nothing.
#include <windows.h>

#include "host/app_info.h"
#include "host/desktop/taskbar_backend.h"
#include "host/desktop/thumb_bar_win.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa::taskbar {
namespace {

class NoWindowButtons final : public MediaButtonsBackend {
 public:
  bool prepare() override { return false; }
  bool add_buttons(const ThumbButtons&) override { return false; }
  void update_buttons(const ThumbButtons&) override {}
  // The thumbnail toolbar shows buttons only, never the song.
  void update_now_playing(const NowPlaying&, bool) override {}
};

HWND main_window() {
  const std::wstring title = win::to_wide(app_info::kName);
  for (HWND window = FindWindowExW(nullptr, nullptr, L"FenwaWindow", title.c_str()); window;
       window = FindWindowExW(nullptr, window, L"FenwaWindow", title.c_str())) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return window;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<MediaButtonsBackend> make_platform_media_buttons() {
  if (const HWND window = main_window()) return make_thumb_bar(window);
  return std::make_unique<NoWindowButtons>();
}

}  // namespace fenwa::taskbar
