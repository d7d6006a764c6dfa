#include "host/shell/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace fenwa {
namespace {

// The top strip a user drags the window by, and how much of it must show.
constexpr int kStripHeight = 32;
constexpr int kMinimumShownWidth = 64;
constexpr int kMinimumShownHeight = 16;

std::int64_t overlap(std::int64_t a_start, std::int64_t a_length, std::int64_t b_start, std::int64_t b_length) {
  return std::max<std::int64_t>(0, std::min(a_start + a_length, b_start + b_length) - std::max(a_start, b_start));
}

bool strip_shows_on(WindowPosition at, WindowSize size, const WorkArea& area) {
  const std::int64_t wide = overlap(at.x, size.width, area.origin.x, area.size.width);
  const std::int64_t high = overlap(at.y, std::min(size.height, kStripHeight), area.origin.y, area.size.height);
  return wide >= std::min(kMinimumShownWidth, size.width) && high >= std::min(kMinimumShownHeight, size.height);
}

// How far the window's centre lies outside `area` (0 inside it), across plus down.
std::int64_t distance_to(WindowPosition at, WindowSize size, const WorkArea& area) {
  const auto outside = [](std::int64_t point, std::int64_t start, std::int64_t length) -> std::int64_t {
    if (point < start) return start - point;
    if (point > start + length) return point - (start + length);
    return 0;
  };
  const std::int64_t dx = outside(std::int64_t{at.x} + size.width / 2, area.origin.x, area.size.width);
  const std::int64_t dy = outside(std::int64_t{at.y} + size.height / 2, area.origin.y, area.size.height);
  return dx + dy;
}

// `start` moved so that `length` lies within the area's span, its start first when it is too long.
int within_span(int start, int length, int area_start, int area_length) {
  const std::int64_t last = std::int64_t{area_start} + std::max(0, area_length - length);
  return static_cast<int>(std::clamp<std::int64_t>(start, area_start, last));
}

}  // namespace

WindowPosition reachable_position(WindowPosition wanted, WindowSize size, std::span<const WorkArea> areas) {
  if (areas.empty()) return wanted;
  if (std::any_of(areas.begin(), areas.end(), [&](const WorkArea& area) { return strip_shows_on(wanted, size, area); })) {
    return wanted;
  }
  const WorkArea* nearest = &areas.front();
  std::int64_t best = std::numeric_limits<std::int64_t>::max();
  for (const WorkArea& area : areas) {
    const std::int64_t distance = distance_to(wanted, size, area);
    if (distance < best) {
      best = distance;
      nearest = &area;
    }
  }
  return {within_span(wanted.x, size.width, nearest->origin.x, nearest->size.width),
          within_span(wanted.y, size.height, nearest->origin.y, nearest->size.height)};
}

}  // namespace fenwa
