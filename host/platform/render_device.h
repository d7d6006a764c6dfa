#pragma once
// Whether the machine offers a GPU for drawing: a render node of the kernel's
// direct rendering manager (/dev/dri/renderD*). Without one, OpenGL is the
// software rasteriser.
#include <filesystem>

namespace fenwa {

bool has_render_device(const std::filesystem::path& folder = "/dev/dri");

}  // namespace fenwa
