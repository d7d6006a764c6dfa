/*
 * Renames a file within its folder to a time-stamped name that is not yet taken, then logs the new
 * name.
 */
#include "host/platform/set_aside.h"

#include <ctime>
#include <string>

#include "host/log.h"

namespace fenwa {

std::filesystem::path set_aside(const std::filesystem::path& file) {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = "unknown-time";
  if (const std::tm* utc = std::gmtime(&now)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", utc);
  const std::string base = file.string() + ".broken-" + stamp;
  std::filesystem::path target = base;
  // symlink_status also sees a dangling link, so its name counts as taken. A second file in the
  // same second ends in "-2".
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target)); ++n) {
    target = base + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, target);
  log_line("kept the unusable file " + file.string() + " as " + target.filename().string());
  return target;
}

}  // namespace fenwa
