/*
 * Turns the setting into a yes or no: On and Off decide without looking at the folder, Auto looks.
 */
#include "host/shell/compositing.h"

#include "host/platform/render_device.h"

namespace fenwa {

bool composite_with_gpu(Settings::GpuCompositing mode, const std::filesystem::path& folder) {
  switch (mode) {
    case Settings::GpuCompositing::On: return true;
    case Settings::GpuCompositing::Off: return false;
    case Settings::GpuCompositing::Auto: break;
  }
  return has_render_device(folder);
}

}  // namespace fenwa
