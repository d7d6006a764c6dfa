// The media buttons the set-up installs on Windows: the thumbnail toolbar of
// the window backend's main window, found by its class (ThumbBarWindow.*:
// needs a display, run under Xvfb by the suite).
#include <gtest/gtest.h>

#include <windows.h>
#include <shobjidl.h>

#include "host/desktop/taskbar.h"
#include "host/desktop/taskbar_backend.h"
#include "host/tests/windowed_shell.h"

namespace fenwa::taskbar {
namespace {

TEST(ThumbBarWindow, AToolbarOnlyOnTheWindowBackendsMainWindowAndItsPressesAreEvents) {
  // The desktop of the toolbar's other window case (a thread with windows cannot change desktops).
  HDESK desktop = CreateDesktopW(L"fenwa-thumb-bar", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(SetThreadDesktop(desktop));
  EXPECT_FALSE(make_platform_media_buttons()->prepare()) << "no main window: nothing to show";

  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"FenwaWindow";
  RegisterClassExW(&window_class);
  HWND other = CreateWindowExW(0, L"FenwaWindow", L"Fenwa settings", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               window_class.hInstance, nullptr);
  HWND main = CreateWindowExW(0, L"FenwaWindow", L"Fenwa", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              window_class.hInstance, nullptr);
  ASSERT_NE(main, nullptr) << "no display";

  testing::WindowedShell shell;
  store_flags({true, true});
  install_media_buttons(shell);
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(1003, THBN_CLICKED), 0);
  SendMessageW(other, WM_COMMAND, MAKEWPARAM(1001, THBN_CLICKED), 0);
  ASSERT_EQ(shell.emitted().size(), 1u);
  EXPECT_EQ(shell.emitted()[0].first, "taskbar-media-action");
  EXPECT_EQ(shell.emitted()[0].second, "next");

  install_media_buttons(shell, nullptr);
  store_flags({});
  DestroyWindow(main);
  DestroyWindow(other);
  CloseDesktop(desktop);
}

}  // namespace
}  // namespace fenwa::taskbar
