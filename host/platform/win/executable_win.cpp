/*
 * Asks Windows for the path of the running program's own file and returns an empty path when the
 * call fails or fills the whole buffer, which means the path was cut short.
 */
#include "host/platform/executable.h"

#include <windows.h>

#include <string>

namespace fenwa {

std::filesystem::path running_executable() {
  std::wstring path(32768, L'\0');
  const DWORD size = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (size == 0 || size == path.size()) return {};
  path.resize(size);
  return path;
}

}  // namespace fenwa
