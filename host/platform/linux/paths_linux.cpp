#include "host/platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/app_info.h"

namespace fenwa::paths {
namespace {

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// XDG base directory: the variable when it holds an absolute path, else the fallback under $HOME.
std::filesystem::path xdg_dir(const char* variable, const char* fallback_under_home) {
  if (const char* value = std::getenv(variable); value && *value == '/') return value;
  return home_dir() / fallback_under_home;
}

}  // namespace

std::filesystem::path local_data_dir() {
  return xdg_dir("XDG_DATA_HOME", ".local/share") / app_info::kIdentifier;
}

std::filesystem::path roaming_config_dir() {
  return xdg_dir("XDG_CONFIG_HOME", ".config") / app_info::kIdentifier;
}

}  // namespace fenwa::paths
