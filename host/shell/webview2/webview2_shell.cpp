/*
 * Runs the app's windows on Win32 and WebView2. open_shell starts COM, finds the runtime, makes
 * the task queue window and pumps messages until the shared environment exists, then hands both to
 * the shell. Each window is created at once, while its web view arrives later through a callback
 * that ends in attach; until then events wait in the view. Window messages reach handle through
 * the view pointer stored in the window. Web views and windows are used on the main thread, and
 * message boxes wait on threads of their own, so their answers return through post_impl.
 */
#include "host/shell/webview2/webview2_shell.h"

#include <dwmapi.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "host/platform/win/wide_text_win.h"
#include "host/shell/content_policy.h"
#include "host/shell/page_settings.h"
#include "host/shell/webview2/com_callback.h"
#include "host/shell/webview2/missing_runtime_dialog.h"
#include "host/shell/webview2/navigation.h"
#include "host/shell/webview2/runtime.h"
#include "host/shell/webview2/script_dialogs.h"
#include "host/shell/webview2/web_resources.h"

namespace fenwa::webview2 {

// The state of one window. The window's user data and the WebView2 callbacks hold its plain
// address, so it lives on the heap and must not be moved or copied while they are in use.
struct WebView2Shell::View final : WindowBase::Window {
  WebView2Shell* shell = nullptr;
  HWND hwnd = nullptr;
  // Read by WM_NCCALCSIZE, which already arrives while CreateWindowExW runs, so it is set before
  // that call.
  bool frameless = false;
  SIZE minimum{};  // logical pixels
  // Null until attach has run; the controller and the web view each hold one reference, released
  // by the destructor.
  ICoreWebView2Controller* controller = nullptr;
  ICoreWebView2* webview = nullptr;
  std::unique_ptr<Bridge> bridge;
  std::vector<std::wstring> undelivered;  // events sent before the web view existed
  std::string entry_page;

  // Both pointers are still null when the controller never came. Close shuts the web view down
  // even if somebody else still holds a reference to the controller.
  ~View() override {
    if (webview) webview->Release();
    if (controller) {
      controller->Close();
      controller->Release();
    }
  }
};

namespace {

// The main window's browser arguments; an argument string means the web view adds none of its own.
constexpr const wchar_t* kBrowserArguments =
    L"--autoplay-policy=no-user-gesture-required --process-per-site --disable-features=CalculateNativeWinOcclusion";

// Runs the tasks that post_impl sends. Because they are messages to a window, any message loop on
// the main thread dispatches them, including the system's own loop while the user moves or resizes
// a window; messages posted to the bare thread would be lost there.
LRESULT CALLBACK queue_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WebView2Shell::kRunTask) {
    // The message owns the task: post_impl gave up its pointer when posting succeeded, so it is
    // freed here after the one run.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    (*task)();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

HWND make_queue_window() {
  WNDCLASSEXW queue_class{};
  queue_class.cbSize = sizeof queue_class;
  queue_class.lpfnWndProc = queue_procedure;
  queue_class.hInstance = GetModuleHandleW(nullptr);
  queue_class.lpszClassName = L"FenwaTaskQueue";
  RegisterClassExW(&queue_class);
  // A message-only window is never visible and gets no broadcasts. It belongs to the calling
  // thread, so the tasks run on whichever thread calls this function.
  return CreateWindowExW(0, queue_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         queue_class.hInstance, nullptr);
}

// Physical pixels per logical pixel of the window's present monitor: 96 DPI gives 1.0, 144 DPI
// gives 1.5.
double scale_of(HWND hwnd) { return GetDpiForWindow(hwnd) / 96.0; }

// A box with `text` and OK over `parent`; returns at once (the box waits on a thread of its own).
void message_box(HWND parent, const std::string& text) {
  // The thread outlives this call, so it takes its own copy of the text.
  std::thread([parent, text] { MessageBoxW(parent, win::to_wide(text).c_str(), L"Fenwa", MB_OK | MB_ICONINFORMATION); })
      .detach();
}

}  // namespace

// Takes over the caller's reference to `environment`, which the destructor releases. options_ is
// declared before gpu_compositing_ and so is already filled when the latter reads the settings.
WebView2Shell::WebView2Shell(ShellOptions options, CallRouter router, ICoreWebView2Environment* environment,
                             HWND queue)
    : WindowBase(std::move(router)),
      options_(std::move(options)),
      environment_(environment),
      queue_(queue),
      // WebView2 composites on the GPU unless told not to.
      gpu_compositing_(options_.settings.gpu_compositing != Settings::GpuCompositing::Off),
      token_(new_script_nonce()) {
  // Separate from token_: this nonce goes into the content policy and the served content, while
  // token_ goes to the bridges.
  const std::string nonce = new_script_nonce();
  content_ = {options_.ui_files, content_security_policy(kWebViewOrigin, nonce, options_.settings), nonce, true};
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);
}

// The views must go first: they close their controllers while the environment and the members
// their callbacks use still exist. Left to the base class, they would be destroyed after those.
WebView2Shell::~WebView2Shell() {
  windows().clear();
  environment_->Release();
}

// Returns as soon as the native window exists; its web view is still on the way then. Throws when
// the window itself cannot be created.
std::unique_ptr<WindowBase::Window> WebView2Shell::create_window_impl(const WindowConfig& config, WindowSize size,
                                                                      std::optional<WindowSize> minimum) {
  auto view = std::make_unique<View>();
  view->shell = this;
  view->frameless = !config.decorations;
  view->entry_page = config.entry_page;
  if (minimum) view->minimum = {minimum->width, minimum->height};
  // The plain pointer stays valid when the unique_ptr is moved out to the caller, because the View
  // object itself does not move.
  View* self = view.get();
  self->bridge = std::make_unique<Bridge>(
      kWebViewOrigin, token_,
      [this, label = config.label](const std::string& name, const JsonNode& args, Reply reply) {
        // The label is captured by copy, since calls from the page arrive long after `config` may
        // be gone. It tells the router which window is calling.
        route(label, name, args, std::move(reply));
      },
      [this](std::function<void()> task) { post_impl(std::move(task)); });

  // Frameless: a popup with the resize frame and the system menu's buttons,
  // whose frame WM_NCCALCSIZE takes away; the system still draws its shadow.
  const DWORD style = config.decorations ? WS_OVERLAPPEDWINDOW
                                         : WS_POPUP | WS_THICKFRAME | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                                               WS_MAXIMIZEBOX;
  const DWORD extended = config.always_on_top ? WS_EX_TOPMOST : 0;
  // No window exists yet to ask for its DPI, so the system's scale is used. Adding 0.5 rounds to
  // the nearest pixel: 803 logical pixels at 1.25 are 1003.75, which becomes 1004.
  const double scale = GetDpiForSystem() / 96.0;
  const std::wstring title = win::to_wide(config.title);
  // The last argument carries the view to WM_NCCREATE. Messages are handled before this call
  // returns, so the view's fields are filled in beforehand.
  self->hwnd = CreateWindowExW(extended, kWindowClass, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                               static_cast<int>(size.width * scale + 0.5), static_cast<int>(size.height * scale + 0.5),
                               nullptr, nullptr, GetModuleHandleW(nullptr), self);
  if (!self->hwnd) throw std::runtime_error("cannot create the window: " + win::error_text(GetLastError()));
  if (!config.decorations && config.shadow) {
    // One pixel of frame at the top edge is enough for the system to draw the shadow around a
    // window without a visible frame.
    const MARGINS margins{0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(self->hwnd, &margins);
  }

  // Called later from the main thread's message loop. On failure the window stays without a web
  // view, and events sent to it keep collecting in `undelivered`.
  auto* completed = callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT(HRESULT, ICoreWebView2Controller*)>([this, self](HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || !controller) {
      message_impl(self, "WebView2 无法创建网页视图 (the web view could not be created): " +
                             win::error_text(static_cast<DWORD>(result)));
      return S_OK;
    }
    attach(*self, controller);
    return S_OK;
  });
  environment_->CreateCoreWebView2Controller(self->hwnd, completed);
  completed->Release();
  if (config.visible) ShowWindow(self->hwnd, SW_SHOWNORMAL);
  return view;
}

// Order matters here: settings, handlers, the resource filter and the start script are all in
// place before Navigate, so that the entry page is already loaded under them.
void WebView2Shell::attach(View& view, ICoreWebView2Controller* controller) {
  // The callback only lends the controller, so the view takes a reference of its own.
  // get_CoreWebView2 returns one that is already counted.
  controller->AddRef();
  view.controller = controller;
  controller->get_CoreWebView2(&view.webview);
  ICoreWebView2* webview = view.webview;
  RECT bounds{};
  GetClientRect(view.hwnd, &bounds);
  // WM_SIZE messages that came before the controller existed could not size it, so the present
  // client area is applied now.
  controller->put_Bounds(bounds);

  ICoreWebView2Settings* settings = nullptr;
  if (SUCCEEDED(webview->get_Settings(&settings)) && settings) {
    // With the default dialogs on, ScriptDialogOpening would not be raised and the native boxes
    // would never be asked for.
    settings->put_AreDefaultScriptDialogsEnabled(FALSE);
    settings->put_AreDevToolsEnabled(TRUE);
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->Release();
  }

  // Each registration overwrites this token. That is enough because no handler is removed singly;
  // they stay for the life of the web view.
  EventRegistrationToken token{};
  const std::string origin = kWebViewOrigin;
  const OpenOutside open = options_.open_outside;
  auto* on_message = callback<ICoreWebView2WebMessageReceivedEventHandler, &IID_ICoreWebView2WebMessageReceivedEventHandler, HRESULT(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*)>(
      [&view](ICoreWebView2* sender, ICoreWebView2WebMessageReceivedEventArgs* args) {
        view.bridge->on_message(*args, [sender](const std::wstring& json) { sender->PostWebMessageAsJson(json.c_str()); });
        return S_OK;
      });
  webview->add_WebMessageReceived(on_message, &token);
  on_message->Release();

  // WebView2 reports navigations of the page and of frames inside it as two events. Both use the
  // same handler, told apart by the captured target.
  for (const NavigationTarget target : {NavigationTarget::TopFrame, NavigationTarget::Frame}) {
    auto* on_navigation = callback<ICoreWebView2NavigationStartingEventHandler, &IID_ICoreWebView2NavigationStartingEventHandler, HRESULT(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*)>(
        [target, origin, open](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
          on_navigation_starting(*args, target, origin, open);
          return S_OK;
        });
    if (target == NavigationTarget::TopFrame) {
      webview->add_NavigationStarting(on_navigation, &token);
    } else {
      webview->add_FrameNavigationStarting(on_navigation, &token);
    }
    on_navigation->Release();
  }
  auto* on_new_window = callback<ICoreWebView2NewWindowRequestedEventHandler, &IID_ICoreWebView2NewWindowRequestedEventHandler, HRESULT(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*)>(
      [origin, open](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        on_new_window_requested(*args, origin, open);
        return S_OK;
      });
  webview->add_NewWindowRequested(on_new_window, &token);
  on_new_window->Release();

  // The handlers keep the window handle instead of the view, as the boxes' threads need nothing
  // else of the window.
  const HWND parent = view.hwnd;
  auto* on_dialog = callback<ICoreWebView2ScriptDialogOpeningEventHandler, &IID_ICoreWebView2ScriptDialogOpeningEventHandler, HRESULT(ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs*)>(
      [this, parent](ICoreWebView2*, ICoreWebView2ScriptDialogOpeningEventArgs* args) {
        // Neither function blocks: the first returns while its box is still open, the second
        // delivers its answer later on the main thread, where the dialog's COM objects have to be
        // used.
        on_script_dialog(*args, {[this, parent](const std::string& text) { message_box(parent, text); },
                                 [this, parent](const std::string& text, std::function<void(bool)> answer) {
                                   ask(parent, text, std::move(answer));
                                 }});
        return S_OK;
      });
  webview->add_ScriptDialogOpening(on_dialog, &token);
  on_dialog->Release();

  const std::wstring filter = win::to_wide(origin) + L"/*";
  webview->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  auto* on_resource = callback<ICoreWebView2WebResourceRequestedEventHandler, &IID_ICoreWebView2WebResourceRequestedEventHandler, HRESULT(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*)>(
      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        on_web_resource_requested(*args, *environment_, content_);
        return S_OK;
      });
  webview->add_WebResourceRequested(on_resource, &token);
  on_resource->Release();

  // WebView2 is Chromium: the page's key-system router asks for PlayReady first.
  const PlaybackOffer playback{"chromium", std::nullopt, false};
  const std::wstring script =
      win::to_wide(view.bridge->page_script(page_settings(options_.settings, playback, gpu_compositing_)));
  // Runs in each new document before the page's own scripts. A document that already exists does
  // not get it, hence the place before Navigate.
  webview->AddScriptToExecuteOnDocumentCreated(script.c_str(), nullptr);
  webview->Navigate(win::to_wide(origin + view.entry_page).c_str());
  // Sent in the order in which they were queued; from now on deliver_impl finds the web view and
  // posts directly.
  for (const std::wstring& message : view.undelivered) webview->PostWebMessageAsJson(message.c_str());
  view.undelivered.clear();
}

void WebView2Shell::run() {
  MSG message{};
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Ends the process without returning, so destructors of objects on the callers' stacks do not
  // run.
  std::exit(0);
}

// The entry point for messages of all app windows. A few, such as WM_GETMINMAXINFO, come before
// WM_NCCREATE has stored the view; these and any after WM_DESTROY find no view and get the default
// handling.
LRESULT CALLBACK WebView2Shell::window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* view = reinterpret_cast<View*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!view) return DefWindowProcW(hwnd, message, wparam, lparam);
  // CreateWindowExW has not returned yet, so the handle is stored here for the messages handled
  // during creation.
  if (message == WM_NCCREATE) view->hwnd = hwnd;
  return view->shell->handle(*view, message, wparam, lparam);
}

LRESULT WebView2Shell::handle(View& view, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCALCSIZE:
      // Frameless: the client area is the whole window (maximised: within the work area).
      if (wparam && view.frameless) {
        if (IsZoomed(view.hwnd)) {
          auto& params = *reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
          MONITORINFO monitor{};
          monitor.cbSize = sizeof monitor;
          GetMonitorInfoW(MonitorFromWindow(view.hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
          // A maximised window reaches past the monitor's edges by the width of its resize frame.
          // Without this the page's borders would be cut off and the taskbar could be covered.
          params.rgrc[0] = monitor.rcWork;
        }
        return 0;
      }
      break;
    case WM_GETMINMAXINFO: {
      auto& info = *reinterpret_cast<MINMAXINFO*>(lparam);
      const double scale = scale_of(view.hwnd);
      // The limit follows the monitor's scale: 400 logical pixels at 1.5 become 600. A view
      // without a minimum has zeros here, which sets no limit of its own.
      info.ptMinTrackSize = {static_cast<LONG>(view.minimum.cx * scale + 0.5),
                             static_cast<LONG>(view.minimum.cy * scale + 0.5)};
      return 0;
    }
    case WM_SIZE:
      if (view.controller) {
        RECT bounds{};
        GetClientRect(view.hwnd, &bounds);
        view.controller->put_Bounds(bounds);
      }
      // Restoring or plain resizing counts as a change of geometry. Minimising and maximising are
      // reported as state instead, so their sizes are not passed on as the window's geometry.
      if (wparam == SIZE_MINIMIZED || wparam == SIZE_MAXIMIZED) {
        state_changed(view);
      } else {
        geometry_changed(view);
      }
      return 0;
    case WM_MOVE:
      // The web view places its own popups, such as drop-down lists, by screen position and cannot
      // notice by itself that the parent moved.
      if (view.controller) view.controller->NotifyParentWindowPositionChanged();
      geometry_changed(view);
      return 0;
    // Returns 0 in both cases: the default handling would destroy the window even after a refusal.
    case WM_CLOSE:
      // A handler that hid the window instead (close to tray) keeps it.
      if (close_requested(view)) DestroyWindow(view.hwnd);
      return 0;
    case WM_DESTROY:
      // Cleared before the base class is told, so that the last messages, such as WM_NCDESTROY, no
      // longer reach a view that may be gone.
      SetWindowLongPtrW(view.hwnd, GWLP_USERDATA, 0);
      destroyed(view);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(view.hwnd, message, wparam, lparam);
}

void WebView2Shell::deliver_impl(Window& window, const std::string& event, const nlohmann::json& payload) {
  View& view = as<View>(window);
  const std::wstring message = Bridge::event_message(event, payload);
  if (view.webview) {
    view.webview->PostWebMessageAsJson(message.c_str());
  } else {
    view.undelivered.push_back(message);
  }
}

// Can be called from any thread, as PostMessageW can. The queue owns the copy once posted; if
// posting fails, the task is deleted without having run.
void WebView2Shell::post_impl(std::function<void()> task) {
  auto* posted = new std::function<void()>(std::move(task));
  if (!PostMessageW(queue_, kRunTask, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

// Without a window, the primary monitor and the system's scale stand in. The work area leaves out
// the taskbar.
WindowSize WebView2Shell::work_area_impl(const Window* window) const {
  const HMONITOR monitor = window ? MonitorFromWindow(as<View>(*window).hwnd, MONITOR_DEFAULTTONEAREST)
                                  : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  const double scale = window ? scale_of(as<View>(*window).hwnd) : GetDpiForSystem() / 96.0;
  return to_logical(WindowSize{info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top}, scale);
}

std::vector<WorkArea> WebView2Shell::work_areas_impl() const {
  std::vector<WorkArea> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        // TRUE goes on to the next monitor, so one that cannot be read is merely left out of the
        // list.
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        // The system's scale, as for the work area of a window not yet made.
        const double scale = GetDpiForSystem() / 96.0;
        const RECT& work = info.rcWork;
        const WorkArea entry{to_logical(WindowPosition{work.left, work.top}, scale),
                             to_logical(WindowSize{work.right - work.left, work.bottom - work.top}, scale)};
        auto& list = *reinterpret_cast<std::vector<WorkArea>*>(found);
        // Puts the primary monitor first and keeps the others in the order found: B, A (primary),
        // C becomes A, B, C.
        list.insert((info.dwFlags & MONITORINFOF_PRIMARY) ? list.begin() : list.end(), entry);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  return areas;
}

double WebView2Shell::scale_impl(const Window& window) const { return scale_of(as<View>(window).hwnd); }

WindowSize WebView2Shell::size_impl(const Window& window) const {
  const HWND hwnd = as<View>(window).hwnd;
  RECT client{};
  // A client rectangle starts at 0,0, so its right and bottom are the width and height.
  GetClientRect(hwnd, &client);
  return to_logical(WindowSize{client.right, client.bottom}, scale_of(hwnd));
}

WindowPosition WebView2Shell::position_impl(const Window& window) const {
  const HWND hwnd = as<View>(window).hwnd;
  RECT outer{};
  // Screen coordinates, which are negative on a monitor left of or above the primary one.
  GetWindowRect(hwnd, &outer);
  return to_logical(WindowPosition{outer.left, outer.top}, scale_of(hwnd));
}

void WebView2Shell::set_size_impl(Window& window, WindowSize size) {
  const HWND hwnd = as<View>(window).hwnd;
  const WindowSize physical = to_physical(size, scale_of(hwnd));
  // SWP_NOMOVE makes the zeros for the position ignored; the other flags keep the stacking order
  // and the focus as they are.
  SetWindowPos(hwnd, nullptr, 0, 0, physical.width, physical.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WebView2Shell::set_position_impl(Window& window, WindowPosition position) {
  const HWND hwnd = as<View>(window).hwnd;
  const WindowPosition physical = to_physical(position, scale_of(hwnd));
  SetWindowPos(hwnd, nullptr, physical.x, physical.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::optional<bool> WebView2Shell::is_minimized_impl(const Window& window) const {
  return IsIconic(as<View>(window).hwnd) != FALSE;
}

bool WebView2Shell::is_maximized_impl(const Window& window) const { return IsZoomed(as<View>(window).hwnd) != FALSE; }

// Does nothing while the web view does not exist yet.
void WebView2Shell::toggle_devtools_impl(Window& window) {
  // WebView2 has no call that closes them: the tools' own window does.
  if (ICoreWebView2* webview = as<View>(window).webview) webview->OpenDevToolsWindow();
}

void WebView2Shell::show_impl(Window& window) {
  const HWND hwnd = as<View>(window).hwnd;
  // SW_SHOW would leave a minimised window minimised, so that one is restored instead.
  ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(hwnd);
}

void WebView2Shell::hide_impl(Window& window) { ShowWindow(as<View>(window).hwnd, SW_HIDE); }

void WebView2Shell::minimize_impl(Window& window) { ShowWindow(as<View>(window).hwnd, SW_MINIMIZE); }

void WebView2Shell::toggle_maximize_impl(Window& window) {
  const HWND hwnd = as<View>(window).hwnd;
  ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE);
}

// Posted, not sent, so the caller finishes before the window can be destroyed. It takes the same
// way through close_requested as the user's own closing.
void WebView2Shell::close_impl(Window& window) { PostMessageW(as<View>(window).hwnd, WM_CLOSE, 0, 0); }

bool WebView2Shell::start_drag_impl(Window& window) {
  // The press on the page's title bar becomes one on the caption: the system moves the window.
  const HWND hwnd = as<View>(window).hwnd;
  POINT cursor{};
  if (!GetCursorPos(&cursor)) return false;
  // The pressed button has given the mouse capture to the page's window; unless released, the
  // system's move loop would not get the mouse.
  ReleaseCapture();
  // The coordinates are packed as 16-bit values and read back signed: -100 is stored as 0xFF9C and
  // comes out as -100 again.
  PostMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  return true;
}

void WebView2Shell::message_impl(Window* parent, const std::string& text) {
  message_box(parent ? as<View>(*parent).hwnd : nullptr, text);
}

void WebView2Shell::ask(HWND parent, const std::string& text, std::function<void(bool)> answer) {
  // The box waits on a thread of its own; the answer comes back to the main thread.
  std::thread([this, parent, text, answer = std::move(answer)]() mutable {
    // Only OK counts as consent; Cancel, closing the box or a failure to show it all give false.
    const bool ok = MessageBoxW(parent, win::to_wide(text).c_str(), L"Fenwa", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    post_impl([answer = std::move(answer), ok] { answer(ok); });
  }).detach();
}

// Must run on the thread that later calls run, since the queue window and the environment belong
// to it.
std::unique_ptr<PlatformShell> open_shell(ShellOptions options, CallRouter router) {
  // WebView2 needs a single-threaded apartment with a message loop. COM already started in that
  // mode counts as success; a thread set to the other mode fails.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) throw std::runtime_error("COM cannot start");
  const Loader loader = load_runtime();  // without a runtime: the dialog, then the throw
  const HWND queue = make_queue_window();
  if (!queue) throw std::runtime_error("cannot create the main thread's queue: " + win::error_text(GetLastError()));
  // Has to be set before the environment is created, which is when the arguments are read.
  SetEnvironmentVariableW(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", kBrowserArguments);

  // The environment is made asynchronously: its messages are pumped until it answers.
  HRESULT outcome = E_PENDING;
  ICoreWebView2Environment* environment = nullptr;
  auto* completed = callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT(HRESULT, ICoreWebView2Environment*)>([&](HRESULT result, ICoreWebView2Environment* made) {
    outcome = result;
    if (SUCCEEDED(result) && made) {
      // The callback only lends the environment; this reference passes to the shell in the end.
      made->AddRef();
      environment = made;
    }
    return S_OK;
  });
  const std::wstring data = options.data_dir.native();
  HRESULT started = loader.create_environment(nullptr, data.c_str(), nullptr, completed);
  completed->Release();
  MSG message{};
  // E_PENDING marks that no answer has come. It is also a failure code, so if the loop ends early
  // on WM_QUIT, the check below still throws.
  while (SUCCEEDED(started) && outcome == E_PENDING && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (FAILED(started) || FAILED(outcome) || !environment) {
    show_missing_runtime_dialog();
    throw std::runtime_error("the WebView2 Runtime could not be started: " +
                             win::error_text(static_cast<DWORD>(FAILED(started) ? started : outcome)));
  }
  return std::make_unique<WebView2Shell>(std::move(options), std::move(router), environment, queue);
}

}  // namespace fenwa::webview2

namespace fenwa {

std::unique_ptr<PlatformShell> make_platform_shell(ShellOptions options, CallRouter router) {
  return webview2::open_shell(std::move(options), std::move(router));
}

}  // namespace fenwa
