#pragma once
// Whether the web view composites through OpenGL.
#include <filesystem>

#include "host/config/settings.h"

namespace fenwa {

// Under `mode`: `Auto` composites through OpenGL only with a render device in
// `folder` (host/platform/render_device.h).
bool composite_with_gpu(Settings::GpuCompositing mode, const std::filesystem::path& folder = "/dev/dri");

}  // namespace fenwa
