/*
 * Looks for an entry whose name starts with "renderD", such as renderD128; a folder that cannot be
 * listed counts as having none.
 */
#include "host/platform/render_device.h"

#include <string>
#include <system_error>

namespace fenwa {

bool has_render_device(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

}  // namespace fenwa
