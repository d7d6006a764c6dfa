#pragma once
// Reading a file that someone else may have replaced with something hostile
// (the lyric cache): the last path component is never followed when it is a
// link, opening never blocks (a FIFO or device in its place), and only a
// regular file of at most `max_bytes` is read. One implementation per platform.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace fenwa {

// The whole file, or nothing when it is missing, not a regular file, a link,
// larger than `max_bytes` or unreadable.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace fenwa
