// The thumbnail toolbar: the buttons and icons handed to the taskbar, and the
// window procedure on a hidden window (ThumbBarWindow.*: needs a display, run
// under Xvfb by the suite).
#include "host/desktop/thumb_bar_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/tests/windowed_shell.h"

namespace fenwa::taskbar {
namespace {

// Checks the toolbar in three steps: the button model turned into the taskbar's structures, the
// icons drawn in the theme's colour, and the whole path on a live window. In that last test the
// stored flags reach the real toolbar through a Recorder that logs each toolbar step, and clicks
// sent to the window come back as shell events. The flags and the installed backend are not
// objects of the test, so it resets both before it destroys the window.
const wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// These handles are only compared, never drawn or destroyed. Starting at 0x100 keeps them distinct
// and non-null.
HICON fake_icon(int n) { return reinterpret_cast<HICON>(static_cast<std::intptr_t>(0x100 + n)); }

TEST(ThumbBar, ButtonsCarryTheModelsIconsTooltipsAndState) {
  // The order is fixed by position: previous, play, pause, next. The middle button takes index 1
  // or 2, and index 3 is always the last button's.
  const ThumbIcons icons{fake_icon(0), fake_icon(1), fake_icon(2), fake_icon(3)};
  // The middle button shows what a press would do, so playing gives the pause icon. has_track
  // alone enables or disables all three buttons together.
  const struct {
    Flags flags;
    HICON middle_icon;
    const wchar_t* middle_tooltip;
    THUMBBUTTONFLAGS state;
  } cases[] = {
      {{false, false}, icons[1], L"播放", THBF_DISABLED},
      {{false, true}, icons[1], L"播放", THBF_ENABLED},
      {{true, true}, icons[2], L"暂停", THBF_ENABLED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags.playing) + std::to_string(c.flags.has_track));
    const auto shown = to_thumb_buttons(build_thumb_buttons(c.flags), icons);
    const struct {
      UINT id;
      HICON icon;
      const wchar_t* tooltip;
    } expected[] = {{1001, icons[0], L"上一首"}, {1002, c.middle_icon, c.middle_tooltip}, {1003, icons[3], L"下一首"}};
    for (std::size_t i = 0; i < 3; ++i) {
      // The mask tells the taskbar which members to read; without a bit, the matching icon,
      // tooltip or state would be ignored.
      EXPECT_EQ(shown[i].dwMask, THB_ICON | THB_TOOLTIP | THB_FLAGS);
      EXPECT_EQ(shown[i].iId, expected[i].id);
      EXPECT_EQ(shown[i].hIcon, expected[i].icon);
      EXPECT_STREQ(shown[i].szTip, expected[i].tooltip);
      EXPECT_EQ(shown[i].dwFlags, c.state);
    }
  }
  ThumbButtons long_tip = build_thumb_buttons({});
  long_tip.buttons[0].tooltip = std::string(300, 'x');
  const auto shown = to_thumb_buttons(long_tip, icons);
  // szTip holds 260 units, so 300 letters are cut to 259 and the closing null.
  EXPECT_EQ(std::wstring(shown[0].szTip), std::wstring(259, L'x'));
}

// The colour pixels of `icon`, top-down, 0xAARRGGBB.
std::vector<std::uint32_t> pixels_of(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return {};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = kIconSize;
  // A negative height asks for top-down rows, so that pixel (x, y) lies at y * kIconSize + x, as
  // in IconImage.
  format.bmiHeader.biHeight = -kIconSize;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(kIconSize * kIconSize);
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, info.hbmColor, 0, kIconSize, pixels.data(), &format, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // GetIconInfo hands out copies of both bitmaps, which belong to the caller; destroying the icon
  // would not free them.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  // A partial copy counts as a failure: the empty result then fails the caller's size check.
  return rows == kIconSize ? pixels : std::vector<std::uint32_t>{};
}

TEST(ThumbBar, IconsAreDrawnInTheTaskbarThemesColour) {
  const struct {
    const char* name;
    std::optional<DWORD> value;
    std::uint32_t colour;
  } cases[] = {
      {"light", 1, kLightThemeColour},
      {"dark", 0, kDarkThemeColour},
      {"value missing", std::nullopt, kDarkThemeColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.value) {
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"SystemUsesLightTheme", REG_DWORD, &*c.value,
                                sizeof(DWORD)),
                ERROR_SUCCESS);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"SystemUsesLightTheme");
    }
    // The rows change the registry within one process, so the colour has to be read at each call;
    // a remembered answer would fail the second row.
    EXPECT_EQ(theme_colour(), c.colour);
  }
  const IconImage image = draw_button_icon(IconKind::Play, kLightThemeColour);
  HICON icon = make_icon(image);
  ASSERT_NE(icon, nullptr);
  const auto pixels = pixels_of(icon);
  DestroyIcon(icon);
  ASSERT_EQ(pixels.size(), image.pixels.size());
  for (const auto& [x, y] : {std::pair{0, 0}, {7, 12}, {18, 12}, {12, 6}}) {
    EXPECT_EQ(pixels[static_cast<std::size_t>(y * kIconSize + x)], image.at(x, y)) << x << "," << y;
  }
  // Ensures that the comparison above covered a drawn pixel; a blank image would match a blank
  // icon just as well.
  EXPECT_EQ(image.at(7, 12), kLightThemeColour);
}

// Forwards to the real toolbar and notes what it answered.
class Recorder final : public MediaButtonsBackend {
 public:
  // Owns the real backend but only refers to the log, which therefore has to outlive the recorder.
  Recorder(std::unique_ptr<MediaButtonsBackend> real, std::vector<std::string>& log)
      : real_(std::move(real)), log_(log) {}
  bool prepare() override { return note("prepare", real_->prepare()); }
  bool add_buttons(const ThumbButtons& buttons) override { return note("add", real_->add_buttons(buttons)); }
  void update_buttons(const ThumbButtons& buttons) override {
    real_->update_buttons(buttons);
    log_.push_back(std::string("update ") + (buttons.flags.playing ? "playing" : "paused"));
  }
  // Forwarded without a log entry, so the log compared below holds toolbar steps only.
  void update_now_playing(const NowPlaying& song, bool seeked) override { real_->update_now_playing(song, seeked); }

 private:
  bool note(const char* step, bool done) {
    log_.push_back(std::string(step) + (done ? " ok" : " failed"));
    return done;
  }
  std::unique_ptr<MediaButtonsBackend> real_;
  std::vector<std::string>& log_;
};

TEST(ThumbBarWindow, AddedUpdatedAndPressedOnAHiddenWindow) {
  // A desktop of its own, drawn on this run's display: Wine's desktop keeps the
  // display of the program that made it, which may have had none.
  HDESK desktop = CreateDesktopW(L"fenwa-thumb-bar", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_NE(desktop, nullptr);
  // Has to come before the window is created, since a thread that owns windows cannot change its
  // desktop.
  ASSERT_TRUE(SetThreadDesktop(desktop));
  HWND window = CreateWindowExW(0, L"STATIC", L"fenwa", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr) << "no display";
  testing::WindowedShell shell;
  std::vector<std::string> log;
  store_flags({});
  install_media_buttons(shell, std::make_unique<Recorder>(make_thumb_bar(window), log));
  store_flags({true, true});
  refresh_thumb_buttons(false);
  // The taskbar sends this message when it has made the window's button. A new button has no
  // toolbar, so the buttons must be added again, not just updated: the last "add ok" below.
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"prepare ok", "add ok", "update playing", "add ok"}));

  const struct {
    int id;
    std::vector<std::string> events;
  } presses[] = {
      {1001, {"previous"}},
      {1002, {"toggle-play"}},
      {1003, {"next"}},
      {1004, {}},
  };
  for (const auto& press : presses) {
    // The shell keeps all events since the start, so only those from this index on belong to the
    // press.
    const std::size_t before = shell.emitted().size();
    EXPECT_EQ(SendMessageW(window, WM_COMMAND, MAKEWPARAM(press.id, THBN_CLICKED), 0), 0) << press.id;
    std::vector<std::string> events;
    const auto emitted = shell.emitted();
    for (std::size_t i = before; i < emitted.size(); ++i) {
      EXPECT_EQ(emitted[i].first, "taskbar-media-action");
      events.push_back(emitted[i].second.get<std::string>());
    }
    EXPECT_EQ(events, press.events) << press.id;
  }
  // Other messages still reach the window's own procedure.
  wchar_t title[16] = {};
  // WM_GETTEXT answers with the length without the null, 5 for "fenwa".
  EXPECT_EQ(SendMessageW(window, WM_GETTEXT, std::size(title), reinterpret_cast<LPARAM>(title)), 5);
  EXPECT_STREQ(title, L"fenwa");

  // Taken out while the window still exists, because the toolbar works on that window.
  install_media_buttons(shell, nullptr);
  store_flags({});
  DestroyWindow(window);
  CloseDesktop(desktop);
}

}  // namespace
}  // namespace fenwa::taskbar
