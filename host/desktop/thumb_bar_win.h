#pragma once
// The media buttons on Windows: the thumbnail toolbar under the taskbar's
// preview of the main window (ITaskbarList3), with the self-drawn icons.
// A window backend installs it for its main window:
//   taskbar::install_media_buttons(app, taskbar::make_thumb_bar(window));
#include <windows.h>
#include <shobjidl.h>

#include <array>
#include <memory>

#include "host/desktop/taskbar_backend.h"

namespace fenwa::taskbar {

// The four icons, indexed by IconKind.
using ThumbIcons = std::array<HICON, 4>;

// Makes an icon of `image`: a top-down 32-bit section with alpha and the
// image's 1-bit mask. Null when the system refuses.
HICON make_icon(const IconImage& image);

// The colour of the icons for the taskbar's current theme: the light one when
// HKCU ...\Themes\Personalize "SystemUsesLightTheme" is the DWORD 1.
std::uint32_t theme_colour();

// The toolbar's three buttons for `buttons`: icon, tooltip (UTF-16, at most
// 259 units) and enabled or disabled.
std::array<THUMBBUTTON, 3> to_thumb_buttons(const ThumbButtons& buttons, const ThumbIcons& icons);

// The backend for the toolbar of `window`. Replaces the window's procedure
// (never undone): a press (WM_COMMAND, THBN_CLICKED) goes to press_button and
// is not passed on; "TaskbarButtonCreated" (the taskbar made the window's
// button, or made it again after Explorer restarted) adds the buttons again.
std::unique_ptr<MediaButtonsBackend> make_thumb_bar(HWND window);

}  // namespace fenwa::taskbar
