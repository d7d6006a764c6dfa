#pragma once
// Song notifications on Windows (notifications_win.cpp): the pieces its tests reach.
#include <windows.h>

#include <filesystem>

namespace fenwa::presence {

inline constexpr int kBalloonIconSize = 64;

// The image in `file` (any format the system's imaging component reads) as a
// kBalloonIconSize square icon for the balloon, or null (the caller destroys it).
HICON balloon_icon(const std::filesystem::path& file);

}  // namespace fenwa::presence
