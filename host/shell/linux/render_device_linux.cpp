/*
 * Decides whether to composite on the GPU: On and Off settle it, and Auto asks whether the folder
 * holds a name starting with renderD.
 */
#include "host/shell/render_device.h"

#include <string>
#include <system_error>

namespace fenwa {

bool has_render_device(const std::filesystem::path& folder) {
  // A missing or unreadable folder ends the loop through error and counts as no device.
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

bool composite_with_gpu(Settings::GpuCompositing mode, const std::filesystem::path& folder) {
  switch (mode) {
    case Settings::GpuCompositing::On: return true;
    case Settings::GpuCompositing::Off: return false;
    case Settings::GpuCompositing::Auto: break;
  }
  return has_render_device(folder);
}

}  // namespace fenwa
