#pragma once
// Keeping a damaged file the host cannot use instead of overwriting it: the
// file (a link itself, never what it points to) is renamed in its folder to
// "<name>.broken-<UTC date>-<time>" and the move is logged.
#include <filesystem>

namespace fenwa {

// The new path. Throws std::filesystem::filesystem_error.
std::filesystem::path set_aside(const std::filesystem::path& file);

}  // namespace fenwa
