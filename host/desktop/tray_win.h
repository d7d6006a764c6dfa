#pragma once
// The tray icon on Windows (tray_win.cpp): the pieces its tests reach.
#include <windows.h>

#include <shellapi.h>

#include "host/desktop/notification_backend.h"
#include "host/desktop/tray_backend.h"

namespace fenwa::presence {

// The class of the tray's hidden window, and the message the icon's events arrive as.
inline constexpr wchar_t kTrayWindowClass[] = L"FenwaTrayWindow";
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;

// The popup menu of `menu` (the caller destroys it): its items by id, greyed
// where disabled, and separators. Null when the system refuses.
HMENU build_tray_menu(const TrayMenu& menu);
// The id of the menu's item `command` when it is there and enabled, else 0.
int enabled_item(const TrayMenu& menu, int command);

// The balloon of `notice` in `data` (NIF_INFO): the title and the artist (the
// application's name without one) cut to the fields' sizes on whole
// characters, quiet, with `icon` as its large icon when there is one.
void fill_balloon(NOTIFYICONDATAW& data, const SongNotice& notice, HICON icon);
// Shows `notice` as the balloon of the tray icon up now, in place of the one
// before; false when no icon is in the tray. Main thread.
bool show_tray_balloon(const SongNotice& notice, HICON icon);

}  // namespace fenwa::presence
