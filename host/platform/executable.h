#pragma once
// The file of the running program.
#include <filesystem>

namespace fenwa {

// The running executable's full path, or an empty path where the system does
// not tell it (Linux: /proc/self/exe; Windows: the module's file name).
std::filesystem::path running_executable();

}  // namespace fenwa
