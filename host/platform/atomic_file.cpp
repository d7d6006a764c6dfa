/*
 * Cleans a folder of temporary files that an interrupted write left behind. A file goes only if
 * its name fits the pattern, it is a regular file and it has not changed for a minute.
 */
#include "host/platform/atomic_file.h"

#include <chrono>
#include <string>

namespace fenwa {
namespace {

// "<name>.tmp-XXXXXX": a non-empty name, the marker, six letters or digits.
bool is_temporary_name(const std::string& name) {
  const std::size_t marker = name.rfind(kTemporarySuffix);
  // In "config.json.tmp-a1B2c3" the marker is at 11 and 11 characters remain, five of suffix and
  // six random.
  if (marker == std::string::npos || marker == 0 || name.size() - marker != kTemporarySuffix.size() + 6) return false;
  for (std::size_t i = marker + kTemporarySuffix.size(); i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

}  // namespace

int remove_stale_temporary_files(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return 0;
  const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  int removed = 0;
  for (const fs::directory_entry& entry : entries) {
    if (!is_temporary_name(entry.path().filename().string())) continue;
    // is_regular_file() follows symbolic links, hence the separate test.
    if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    const auto changed = entry.last_write_time(error);
    // On an error the time is the earliest possible and would pass as old.
    if (error || changed > cutoff) continue;
    if (fs::remove(entry.path(), error)) ++removed;
  }
  return removed;
}

}  // namespace fenwa
