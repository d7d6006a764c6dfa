/*
 * Shows the media buttons on a window's thumbnail toolbar and turns clicks there into button
 * presses. Constructing the backend replaces the window's procedure; the new one reacts to the
 * taskbar's button-created message and to toolbar clicks, and passes everything but the clicks to
 * the procedure it replaced. Prepare makes the icons and the taskbar list object and keeps both.
 * Adding and updating convert the button model into the system's structs and use that list, so
 * they need a successful prepare first.
 */
#include "host/desktop/thumb_bar_win.h"

#include <algorithm>
#include <string>

#include "host/platform/win/wide_text_win.h"

namespace fenwa::taskbar {
namespace {

// Set when a toolbar is made; the window procedure runs on the main thread only.
UINT g_button_created_message = 0;
WNDPROC g_previous_procedure = nullptr;

LRESULT CALLBACK thumb_bar_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // The test for 0 matters because registering the message can fail with 0, which would then match
  // WM_NULL.
  if (g_button_created_message != 0 && message == g_button_created_message) {
    refresh_thumb_buttons(true);
  } else if (message == WM_COMMAND && HIWORD(wparam) == THBN_CLICKED) {
    // The low word is the `iId` given to the button in to_thumb_buttons, such as 1002 for
    // play/pause.
    press_button(LOWORD(wparam));
    return 0;
  }
  return g_previous_procedure ? CallWindowProcW(g_previous_procedure, window, message, wparam, lparam) : 0;
}

class ThumbBar final : public MediaButtonsBackend {
 public:
  explicit ThumbBar(HWND window) : window_(window) {
    g_button_created_message = RegisterWindowMessageW(L"TaskbarButtonCreated");
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&thumb_bar_procedure)));
    // A second toolbar on the same window gets this same procedure back as the previous one.
    // Storing it would make the procedure call itself without end.
    if (previous != &thumb_bar_procedure) g_previous_procedure = previous;
  }

  ~ThumbBar() override {
    if (list_) list_->Release();
    for (HICON icon : icons_) {
      if (icon) DestroyIcon(icon);
    }
  }

  // Each step keeps its result, so a retry after a failed list does not draw the icons again.
  bool prepare() override { return make_icons() && make_list(); }

  bool add_buttons(const ThumbButtons& buttons) override {
    auto shown = to_thumb_buttons(buttons, icons_);
    return SUCCEEDED(list_->ThumbBarAddButtons(window_, static_cast<UINT>(shown.size()), shown.data()));
  }

  void update_buttons(const ThumbButtons& buttons) override {
    auto shown = to_thumb_buttons(buttons, icons_);
    list_->ThumbBarUpdateButtons(window_, static_cast<UINT>(shown.size()), shown.data());
  }

  // The toolbar shows buttons only, never the song.
  void update_now_playing(const NowPlaying&, bool) override {}

 private:
  // Drawn once, in the theme's colour of that moment.
  bool make_icons() {
    // `icons_` is filled only when all four icons were made, so the first one answers for the
    // rest.
    if (icons_[0]) return true;
    const std::uint32_t colour = theme_colour();
    ThumbIcons made{};
    for (IconKind kind : {IconKind::Previous, IconKind::Play, IconKind::Pause, IconKind::Next}) {
      made[static_cast<std::size_t>(kind)] = make_icon(draw_button_icon(kind, colour));
    }
    if (std::all_of(made.begin(), made.end(), [](HICON icon) { return icon != nullptr; })) {
      icons_ = made;
      return true;
    }
    for (HICON icon : made) {
      if (icon) DestroyIcon(icon);
    }
    return false;
  }

  bool make_list() {
    if (list_) return true;
    // The main thread's apartment; already set up there by the window backend.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ITaskbarList3* list = nullptr;
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&list)))) {
      return false;
    }
    if (FAILED(list->HrInit())) {
      list->Release();
      return false;
    }
    // Stored only after HrInit succeeded, so a list that is set is ready for use.
    list_ = list;
    return true;
  }

  HWND window_;
  ThumbIcons icons_{};
  ITaskbarList3* list_ = nullptr;
};

}  // namespace

HICON make_icon(const IconImage& image) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = kIconSize;
  header.bV5Height = -kIconSize;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  header.bV5CSType = 0x73524742;  // LCS_sRGB ('sRGB'), spelled out: the header's constant is a multi-character literal
  void* bits = nullptr;
  HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (!colour) return nullptr;
  if (!bits) {
    DeleteObject(colour);
    return nullptr;
  }
  // The pixels are 0xAARRGGBB, just as the header's masks say, and a row of 24 × 4 = 96 bytes
  // needs no padding, so one plain copy is enough.
  std::copy(image.pixels.begin(), image.pixels.end(), static_cast<std::uint32_t*>(bits));
  // CreateBitmap wants rows of whole 16-bit words: 24 bits are 3 bytes, rounded up to the 4 bytes
  // per row that the mask has.
  HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, image.mask.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = mask ? CreateIconIndirect(&info) : nullptr;
  // CreateIconIndirect copies both bitmaps, so they are deleted whether or not it made an icon.
  if (mask) DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

std::uint32_t theme_colour() {
  DWORD light = 0;
  DWORD size = sizeof light;
  // A missing value or one that is not a DWORD fails the read and gives the dark theme's colour.
  const bool is_light =
      RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"SystemUsesLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) == ERROR_SUCCESS &&
      light == 1;
  return is_light ? kLightThemeColour : kDarkThemeColour;
}

std::array<THUMBBUTTON, 3> to_thumb_buttons(const ThumbButtons& buttons, const ThumbIcons& icons) {
  std::array<THUMBBUTTON, 3> shown{};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ThumbButton& button = buttons.buttons[i];
    THUMBBUTTON& out = shown[i];
    out.dwMask = THB_ICON | THB_TOOLTIP | THB_FLAGS;
    out.iId = static_cast<UINT>(button.id);
    out.hIcon = icons[static_cast<std::size_t>(button.icon)];
    out.dwFlags = button.enabled ? THBF_ENABLED : THBF_DISABLED;
    const std::wstring tooltip = win::to_wide(button.tooltip);
    // One unit of the buffer is kept for the terminator, so a longer tooltip is cut.
    const std::size_t units = std::min(tooltip.size(), std::size(out.szTip) - 1);
    std::copy_n(tooltip.begin(), units, out.szTip);
    out.szTip[units] = L'\0';
  }
  return shown;
}

std::unique_ptr<MediaButtonsBackend> make_thumb_bar(HWND window) { return std::make_unique<ThumbBar>(window); }

}  // namespace fenwa::taskbar
