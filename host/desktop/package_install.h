#pragma once
// Whether this copy was installed by the system's package manager, which then
// also installs its updates: the host offers the release page instead of
// applying packages itself.
#include <filesystem>

namespace fenwa::updater {

// True when `executable` is one of the files of the installed package
// "fenwa" in dpkg's database under `dpkg_info` (its "fenwa.list").
bool installed_by_package_manager(const std::filesystem::path& executable,
                                  const std::filesystem::path& dpkg_info = "/var/lib/dpkg/info");

}  // namespace fenwa::updater
