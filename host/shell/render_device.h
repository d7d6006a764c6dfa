#pragma once
// Whether the machine offers a GPU for drawing: a render node of the kernel's
// direct rendering manager (/dev/dri/renderD*). Without one, OpenGL is the
// software rasteriser.
#include <filesystem>

#include "host/config/settings.h"

namespace fenwa {

bool has_render_device(const std::filesystem::path& folder = "/dev/dri");

// Whether the web view composites through OpenGL under `mode`: `Auto` does so
// only with a render device in `folder`.
bool composite_with_gpu(Settings::GpuCompositing mode, const std::filesystem::path& folder = "/dev/dri");

}  // namespace fenwa
