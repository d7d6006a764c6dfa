#pragma once
// The tray icon on Windows (tray_win.cpp): the pieces its tests reach.
#include <windows.h>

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

}  // namespace fenwa::presence
