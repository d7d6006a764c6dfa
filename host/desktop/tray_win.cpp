// The tray icon on Windows: Shell_NotifyIcon on a hidden window of its own,
// whose procedure takes the icon's callback (a click shows or hides the main
// window, the context menu is the tray menu), the menu's WM_COMMAND and the
// taskbar's "TaskbarCreated" (Explorer restarted: the icon is added again).
// The icon counts as shown while the taskbar took it. Song notifications are
// the icon's balloon (notifications_win.cpp).
#include "host/desktop/tray_win.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>

#include "host/app_info.h"
#include "host/desktop/taskbar_icons.h"
#include "host/desktop/thumb_bar_win.h"
#include "host/platform/win/wide_text_win.h"

namespace fenwa::presence {

namespace {

// `text` in the field `into` of `capacity` units, cut before a character that
// does not fit whole (a surrogate pair stays together), terminated.
template <std::size_t capacity>
void copy_whole(const std::wstring& text, wchar_t (&into)[capacity]) {
  std::size_t size = std::min(text.size(), capacity - 1);
  if (size < text.size() && size > 0 && IS_HIGH_SURROGATE(text[size - 1])) --size;
  text.copy(into, size);
  into[size] = L'\0';
}

}  // namespace

HMENU build_tray_menu(const TrayMenu& menu) {
  HMENU popup = CreatePopupMenu();
  if (!popup) return nullptr;
  for (const TrayMenuItem& item : menu.items) {
    if (item.id == 0) {
      AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(popup, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), static_cast<UINT_PTR>(item.id),
                  win::to_wide(item.label).c_str());
    }
  }
  return popup;
}

int enabled_item(const TrayMenu& menu, int command) {
  for (const TrayMenuItem& item : menu.items) {
    if (item.id != 0 && item.id == command) return item.enabled ? item.id : 0;
  }
  return 0;
}

void fill_balloon(NOTIFYICONDATAW& data, const SongNotice& notice, HICON icon) {
  data.uFlags |= NIF_INFO;
  copy_whole(win::to_wide(notice.title), data.szInfoTitle);
  // An empty text would take the balloon down instead.
  copy_whole(win::to_wide(notice.artist.empty() ? std::string(app_info::kName) : notice.artist), data.szInfo);
  data.dwInfoFlags = NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME;
  data.hBalloonIcon = icon;
  if (icon) data.dwInfoFlags |= NIIF_USER | NIIF_LARGE_ICON;
}

namespace {

constexpr UINT kIconId = 1;
class NotifyIconTray;
// The tray started last and not gone yet (main thread).
NotifyIconTray* current_tray = nullptr;

class NotifyIconTray final : public TrayBackend {
 public:
  ~NotifyIconTray() override {
    if (current_tray == this) current_tray = nullptr;
    if (window_) {
      NOTIFYICONDATAW data = icon_data(0);
      Shell_NotifyIconW(NIM_DELETE, &data);
      DestroyWindow(window_);
    }
    if (icon_) DestroyIcon(icon_);
  }

  void start(const TrayMenu& menu, Hooks hooks) override {
    menu_ = menu;
    hooks_ = std::move(hooks);
    current_tray = this;
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &NotifyIconTray::procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kTrayWindowClass;
    RegisterClassExW(&type);  // fails harmlessly once registered
    window_ = CreateWindowExW(0, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, type.hInstance, nullptr);
    if (!window_) return;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    icon_ = taskbar::make_icon(taskbar::draw_button_icon(taskbar::IconKind::Play, taskbar::theme_colour()));
    add();
  }

  void set_menu(const TrayMenu& menu) override {
    const bool tooltip_changed = menu.tooltip != menu_.tooltip;
    menu_ = menu;
    if (!window_ || !shown_ || !tooltip_changed) return;
    NOTIFYICONDATAW data = icon_data(NIF_TIP | NIF_SHOWTIP);
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  bool show_balloon(const SongNotice& notice, HICON icon) {
    if (!window_ || !shown_) return false;
    NOTIFYICONDATAW data = icon_data(0);
    fill_balloon(data, notice, icon);
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
  }

 private:
  NOTIFYICONDATAW icon_data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon_;
    const std::wstring tip = win::to_wide(menu_.tooltip.empty() ? std::string("Fenwa") : "Fenwa: " + menu_.tooltip);
    copy_whole(tip, data.szTip);
    data.uVersion = NOTIFYICON_VERSION_4;
    return data;
  }

  void add() {
    NOTIFYICONDATAW data = icon_data(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP);
    // A taskbar that still holds the icon refuses to add it again.
    const bool added = Shell_NotifyIconW(NIM_ADD, &data) != FALSE || Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    if (added) Shell_NotifyIconW(NIM_SETVERSION, &data);
    report(added);
  }

  void report(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    if (hooks_.shown) hooks_.shown(shown);
  }

  void show_menu(int x, int y) {
    HMENU menu = build_tray_menu(menu_);
    if (!menu) return;
    // The menu closes when the user clicks elsewhere only while its window is in front.
    SetForegroundWindow(window_);
    TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, x, y, window_, nullptr);
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
  }

  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (taskbar_created_ != 0 && message == taskbar_created_) {
      add();  // the new taskbar has no icons yet
      return 0;
    }
    if (message == kTrayCallbackMessage) {
      switch (LOWORD(lparam)) {
        case NIN_SELECT:
        case NIN_KEYSELECT:
          if (hooks_.activate_icon) hooks_.activate_icon();
          break;
        case WM_CONTEXTMENU:  // the anchor's screen position in wparam
          show_menu(GET_X_LPARAM(static_cast<LPARAM>(wparam)), GET_Y_LPARAM(static_cast<LPARAM>(wparam)));
          break;
        default: break;
      }
      return 0;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == 0) {
      if (const int id = enabled_item(menu_, LOWORD(wparam)); id != 0 && hooks_.activate) hooks_.activate(id);
      return 0;
    }
    return DefWindowProcW(window_, message, wparam, lparam);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* tray = reinterpret_cast<NotifyIconTray*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!tray) return DefWindowProcW(window, message, wparam, lparam);
    return tray->handle(message, wparam, lparam);
  }

  Hooks hooks_;
  TrayMenu menu_;
  HWND window_ = nullptr;
  HICON icon_ = nullptr;
  UINT taskbar_created_ = 0;
  bool shown_ = false;
};

}  // namespace

std::unique_ptr<TrayBackend> make_platform_tray() { return std::make_unique<NotifyIconTray>(); }

bool show_tray_balloon(const SongNotice& notice, HICON icon) {
  return current_tray && current_tray->show_balloon(notice, icon);
}

}  // namespace fenwa::presence
