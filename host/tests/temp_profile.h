#pragma once
// A throw-away user profile: a temporary folder that the user's data and
// configuration folders point at for the life of the object (XDG_DATA_HOME and
// XDG_CONFIG_HOME; on Windows the local and roaming application data known
// folders, set back afterwards).
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#ifdef _WIN32
#include <shlobj.h>
#endif

namespace fenwa::testing {

class TempProfile {
 public:
  TempProfile() {
    std::random_device random;
    do {
      root_ = std::filesystem::temp_directory_path() / ("fenwa-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(root_));
#ifdef _WIN32
    redirect(FOLDERID_LocalAppData, root_ / "data", local_);
    redirect(FOLDERID_RoamingAppData, root_ / "config", roaming_);
#else
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
#endif
  }
  ~TempProfile() {
#ifdef _WIN32
    SHSetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, local_.c_str());
    SHSetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, roaming_.c_str());
#endif
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path config_dir() const { return root_ / "config" / "com.quelmint.fenwa"; }
  std::filesystem::path data_dir() const { return root_ / "data" / "com.quelmint.fenwa"; }

 private:
#ifdef _WIN32
  // Points the known folder `id` at `folder`, keeping its path before in `before`.
  static void redirect(REFKNOWNFOLDERID id, const std::filesystem::path& folder, std::wstring& before) {
    wchar_t* path = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) before = path;
    CoTaskMemFree(path);
    std::filesystem::create_directories(folder);
    SHSetKnownFolderPath(id, 0, nullptr, folder.c_str());
  }
  std::wstring local_;
  std::wstring roaming_;
#endif
  std::filesystem::path root_;
};

}  // namespace fenwa::testing
