// Song notifications on Windows: the tray balloon's fields and the artwork
// made into its icon (the balloon shown on the icon itself: TrayWindow.* in
// tray_win_test.cpp).
#include "host/desktop/notifications_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "host/desktop/tray_win.h"
#include "host/tests/temp_profile.h"

namespace fenwa::presence {
namespace {

TEST(SongBalloon, TitleAndArtistCutOnWholeCharactersQuietWithTheArtworkAsItsIcon) {
  const std::string emoji = "\xF0\x9F\x8E\xB5";  // one character, two UTF-16 units
  const struct {
    const char* name;
    SongNotice notice;
    std::wstring title;
    std::wstring text;
  } cases[] = {
      {"as given", {"Morning Tide", "Mira Solen", {}}, L"Morning Tide", L"Mira Solen"},
      {"no artist: the application's name", {"Morning Tide", "", {}}, L"Morning Tide", L"Fenwa"},
      {"Chinese", {"晨潮", "米拉", {}}, L"晨潮", L"米拉"},
      // 63 units fit the title: 62 letters, and the pair that would be split goes.
      {"a pair at the end of the title", {std::string(62, 'a') + emoji, "A", {}}, std::wstring(62, L'a'), L"A"},
      {"a long artist", {"T", std::string(300, 'b'), {}}, L"T", std::wstring(255, L'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NOTIFYICONDATAW data{};
    fill_balloon(data, c.notice, nullptr);
    EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(std::wstring(data.szInfoTitle), c.title);
    EXPECT_EQ(std::wstring(data.szInfo), c.text);
    EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_NOSOUND | NIIF_RESPECT_QUIET_TIME));
  }
  NOTIFYICONDATAW data{};
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  fill_balloon(data, {"T", "A", {}}, icon);
  EXPECT_EQ(data.hBalloonIcon, icon);
  EXPECT_EQ(data.dwInfoFlags & (NIIF_USER | NIIF_LARGE_ICON), static_cast<DWORD>(NIIF_USER | NIIF_LARGE_ICON));
}

// A 3 × 2 24-bit BMP, bottom-up, each row padded to 4 bytes.
std::string small_bitmap() {
  const auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
  };
  const std::string pixels = std::string("\x00\x00\xff\x00\xff\x00\xff\x00\x00", 9) + std::string(3, '\0') +
                             std::string("\xff\xff\xff\x00\x00\x00\x80\x80\x80", 9) + std::string(3, '\0');
  const std::uint32_t offset = 14 + 40;
  return "BM" + le(offset + static_cast<std::uint32_t>(pixels.size()), 4) + le(0, 4) + le(offset, 4) + le(40, 4) +
         le(3, 4) + le(2, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(static_cast<std::uint32_t>(pixels.size()), 4) +
         le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4) + pixels;
}

TEST(SongBalloon, TheArtworkBecomesALargeIconOrNothing) {
  testing::TempProfile profile;
  const auto write = [&](const char* name, const std::string& bytes) {
    const auto file = profile.root() / name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  };
  // Named as the downloader keeps it: no extension, the format read from the bytes.
  HICON icon = balloon_icon(write("notification-artwork", small_bitmap()));
  ASSERT_TRUE(icon);
  ICONINFO parts{};
  ASSERT_TRUE(GetIconInfo(icon, &parts));
  BITMAP colour{};
  GetObjectW(parts.hbmColor, sizeof colour, &colour);
  EXPECT_EQ(colour.bmWidth, kBalloonIconSize);
  EXPECT_EQ(colour.bmHeight, kBalloonIconSize);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  DestroyIcon(icon);

  EXPECT_FALSE(balloon_icon(write("art.jpg", "<html>not an image</html>"))) << "not an image";
  EXPECT_FALSE(balloon_icon(write("cut.bmp", small_bitmap().substr(0, 30)))) << "a cut file";
  EXPECT_FALSE(balloon_icon(profile.root() / "missing.png"));
}

}  // namespace
}  // namespace fenwa::presence
