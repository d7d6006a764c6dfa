#pragma once
#include <filesystem>
#include <string_view>

namespace fenwa {

// Replaces `file` with `content` atomically: a temporary file (mode 0600) in
// the same folder, written, flushed to disk, then renamed over `file`. The
// folder is created when missing. Throws std::system_error with the system's
// message; `file` is left as it was.
void write_file_atomically(const std::filesystem::path& file, std::string_view content);

}  // namespace fenwa
