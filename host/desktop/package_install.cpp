#include "host/desktop/package_install.h"

#include <fstream>
#include <string>
#include <system_error>

namespace fenwa::updater {

bool installed_by_package_manager(const std::filesystem::path& executable,
                                  const std::filesystem::path& dpkg_info) {
  if (executable.empty()) return false;
  std::ifstream list(dpkg_info / "fenwa.list");
  for (std::string line; std::getline(list, line);) {
    if (line != executable.string()) continue;
    // The list names the package's folders too; only a file there is its binary.
    std::error_code error;
    return !std::filesystem::is_directory(executable, error);
  }
  return false;
}

}  // namespace fenwa::updater
