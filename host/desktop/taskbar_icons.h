#pragma once
// The media buttons' self-drawn icons: a 24 × 24 ARGB rasteriser and the
// 1-bit mask a platform icon is made from. Platform-neutral; a backend turns
// the image into its own icon handle.
#include <array>
#include <cstdint>

namespace fenwa::taskbar {

enum class IconKind { Previous, Play, Pause, Next };

inline constexpr int kIconSize = 24;

// Drawn colour (0xAARRGGBB) for a light and for any other system taskbar theme.
inline constexpr std::uint32_t kLightThemeColour = 0xFFDD3558;
inline constexpr std::uint32_t kDarkThemeColour = 0xFFFF6B88;

struct IconImage {
  // Row-major from the top-left, 0xAARRGGBB; 0 is fully transparent.
  std::array<std::uint32_t, kIconSize * kIconSize> pixels{};
  // 24 rows of 4 bytes; a bit is 1 where the pixel is transparent.
  std::array<std::uint8_t, kIconSize * 4> mask{};

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kIconSize + x)]; }
};

IconImage draw_button_icon(IconKind kind, std::uint32_t colour);

}  // namespace fenwa::taskbar
