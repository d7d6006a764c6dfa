#pragma once
// A throw-away user profile: a temporary folder that the user's data and
// configuration folders point at for the life of the object (XDG_DATA_HOME and
// XDG_CONFIG_HOME; on Windows the user's "User Shell Folders" values that the
// local and roaming application data known folders are read from, set back
// afterwards: per user, not per process, so the Windows suite runs its tests
// one at a time).
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <cwchar>
#include <optional>
#include <stdexcept>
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
    local_ = redirect(L"Local AppData", root_ / "data");
    roaming_ = redirect(L"AppData", root_ / "config");
#else
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
#endif
  }
  ~TempProfile() {
#ifdef _WIN32
    restore(L"Local AppData", local_);
    restore(L"AppData", roaming_);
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
  static constexpr const wchar_t* kUserFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

  // Points the user folder `name` at `folder`; answers its value before, if it had one.
  static std::optional<std::wstring> redirect(const wchar_t* name, const std::filesystem::path& folder) {
    std::optional<std::wstring> before;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kUserFolders, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, nullptr, &size) == ERROR_SUCCESS) {
      std::wstring value(size / sizeof(wchar_t), L'\0');
      if (RegGetValueW(HKEY_CURRENT_USER, kUserFolders, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                       nullptr, value.data(), &size) == ERROR_SUCCESS) {
        value.resize(wcsnlen(value.c_str(), value.size()));
        before = value;
      }
    }
    if (set(name, folder.wstring()) != ERROR_SUCCESS) throw std::runtime_error("cannot set the user folder");
    return before;
  }
  static void restore(const wchar_t* name, const std::optional<std::wstring>& before) {
    if (before) {
      set(name, *before);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kUserFolders, name);
    }
  }
  static LSTATUS set(const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_CURRENT_USER, kUserFolders, name, REG_EXPAND_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  std::optional<std::wstring> local_;
  std::optional<std::wstring> roaming_;
#endif
  std::filesystem::path root_;
};

}  // namespace fenwa::testing
