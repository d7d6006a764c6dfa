#pragma once
#include <filesystem>
#include <string_view>

namespace fenwa {

// Replaces `file` with `content` atomically: a temporary file (mode 0600) in
// the same folder named `file` + ".tmp-" + six random characters, written,
// flushed to disk, then renamed over `file`, and the folder flushed so the
// rename survives a crash. The folder is created when missing. Throws
// std::system_error with the system's message; `file` is left as it was.
// One implementation per platform.
void write_file_atomically(const std::filesystem::path& file, std::string_view content);

inline constexpr std::string_view kTemporarySuffix = ".tmp-";

// Removes the temporary files a write interrupted by a crash left in
// `folder` (the pattern above, untouched for a minute, so a write under way
// in another process is spared). Never fails; answers how many it removed.
int remove_stale_temporary_files(const std::filesystem::path& folder);

}  // namespace fenwa
