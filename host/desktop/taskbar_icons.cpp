#include "host/desktop/taskbar_icons.h"

#include <algorithm>
#include <cmath>

namespace fenwa::taskbar {
namespace {

// Rounds half away from zero, in single precision like the shapes' arithmetic.
int round_half_away(float value) { return static_cast<int>(std::round(value)); }

class Canvas {
 public:
  Canvas(IconImage& image, std::uint32_t colour) : image_(image), colour_(colour) {}

  // Every pixel with x0 <= x < x1 and 6 <= y <= 17.
  void bar(int x0, int x1) {
    for (int x = x0; x < x1; ++x) column(x, 6, 17);
  }

  // Right-pointing: 13 pixels tall at x = a, one pixel at the tip x = b.
  void right_triangle(int a, int b) {
    for (int x = a; x <= b; ++x) {
      const float f = (1.0f - static_cast<float>(x - a) / static_cast<float>(std::max(b - a, 1))) * 6.0f;
      column(x, round_half_away(12.0f - f), round_half_away(12.0f + f));
    }
  }

  // Left-pointing, tip at x = 9 and base at x = 18.
  void previous_triangle() {
    for (int x = 9; x <= 18; ++x) {
      const float e = static_cast<float>(x - 9) / 9.0f * 6.0f;
      column(x, round_half_away(12.0f - e), round_half_away(12.0f + e));
    }
  }

 private:
  void column(int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y) image_.pixels[static_cast<std::size_t>(y * kIconSize + x)] = colour_;
  }

  IconImage& image_;
  std::uint32_t colour_;
};

void build_mask(IconImage& image) {
  image.mask.fill(0xFF);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      if ((image.at(x, y) >> 24) != 0) {
        image.mask[static_cast<std::size_t>(y * 4 + x / 8)] &= static_cast<std::uint8_t>(~(1u << (7 - x % 8)));
      }
    }
  }
}

}  // namespace

IconImage draw_button_icon(IconKind kind, std::uint32_t colour) {
  IconImage image;
  Canvas canvas(image, colour);
  switch (kind) {
    case IconKind::Previous:
      canvas.bar(5, 7);
      canvas.previous_triangle();
      break;
    case IconKind::Play:
      canvas.right_triangle(7, 18);
      break;
    case IconKind::Pause:
      canvas.bar(7, 10);
      canvas.bar(14, 17);
      break;
    case IconKind::Next:
      canvas.right_triangle(6, 15);
      canvas.bar(17, 19);
      break;
  }
  build_mask(image);
  return image;
}

}  // namespace fenwa::taskbar
