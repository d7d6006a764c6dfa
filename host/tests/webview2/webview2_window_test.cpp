// The WebView2 backend's own Win32 window, made with the test double of the
// runtime's environment (whose web view never comes: Wine cannot run the
// runtime): what its close button does. Needs a display (the wine.window suite).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/shell/webview2/webview2_shell.h"
#include "host/tests/webview2/webview2_double.h"

namespace fenwa::webview2 {
namespace {

// The main thread's queue as the backend posts to it: a task per kRunTask message.
LRESULT CALLBACK run_tasks(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WebView2Shell::kRunTask) return DefWindowProcW(hwnd, message, wparam, lparam);
  std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
  (*task)();
  return 0;
}

void run_posted_tasks() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

TEST(WebView2Window, AWindowHiddenByItsCloseHandlerStaysAndOneNotHiddenCloses) {
  WNDCLASSEXW queue_class{};
  queue_class.cbSize = sizeof queue_class;
  queue_class.lpfnWndProc = run_tasks;
  queue_class.hInstance = GetModuleHandleW(nullptr);
  queue_class.lpszClassName = L"FenwaTestTaskQueue";
  RegisterClassExW(&queue_class);
  HWND queue = CreateWindowExW(0, queue_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               queue_class.hInstance, nullptr);
  ASSERT_TRUE(queue);
  testing::FakeEnvironment environment;
  {
    WebView2Shell shell({}, [](const std::string&, const std::string&, const JsonNode&, Reply) {}, &environment, queue);
    shell.create_window({"main", "Fenwa", "index.html", {800, 600}, std::nullopt, false, true, true, false});
    bool hide = true;
    int destroyed = 0;
    shell.on_window_event("main", [&](WindowEvent event) {
      if (event == WindowEvent::CloseRequested && hide) shell.hide("main");  // close to tray
      if (event == WindowEvent::Destroyed) ++destroyed;
    });
    HWND window = FindWindowW(WebView2Shell::kWindowClass, nullptr);
    ASSERT_TRUE(window);
    ASSERT_TRUE(IsWindowVisible(window));

    SendMessageW(window, WM_CLOSE, 0, 0);
    run_posted_tasks();
    EXPECT_TRUE(IsWindow(window)) << "kept for the tray to show again";
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(shell.has_window("main"));
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(shell.show("main"));
    EXPECT_TRUE(IsWindowVisible(window));

    hide = false;
    SendMessageW(window, WM_CLOSE, 0, 0);
    run_posted_tasks();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(shell.has_window("main"));
    environment.AddRef();  // the shell releases the environment it was handed
  }
  DestroyWindow(queue);
}

}  // namespace
}  // namespace fenwa::webview2
