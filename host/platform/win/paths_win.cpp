/*
 * Builds the app's local and roaming folders by adding its identifier to the matching Windows
 * known folders. The system folder is created if it is absent; the app's own subfolder is only
 * named here.
 */
#include "host/platform/paths.h"

#include <shlobj.h>

#include <stdexcept>

#include "host/app_info.h"

namespace fenwa::paths {
namespace {

std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path);
  if (FAILED(result)) {
    // The path has to be released on failure as well; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    throw std::runtime_error("SHGetKnownFolderPath failed");
  }
  std::filesystem::path folder(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::filesystem::path local_data_dir() { return known_folder(FOLDERID_LocalAppData) / app_info::kIdentifier; }

std::filesystem::path roaming_config_dir() { return known_folder(FOLDERID_RoamingAppData) / app_info::kIdentifier; }

}  // namespace fenwa::paths
