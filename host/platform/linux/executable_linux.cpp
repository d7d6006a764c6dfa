/*
 * Resolves the kernel's link to this process's program file; an empty path means failure.
 */
#include "host/platform/executable.h"

#include <system_error>

namespace fenwa {

std::filesystem::path running_executable() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

}  // namespace fenwa
