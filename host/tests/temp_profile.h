#pragma once
// A throw-away user profile: a temporary folder that XDG_DATA_HOME and
// XDG_CONFIG_HOME point at for the life of the object.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fenwa::testing {

class TempProfile {
 public:
  TempProfile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fenwa-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
  }
  ~TempProfile() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path config_dir() const { return root_ / "config" / "com.quelmint.fenwa"; }
  std::filesystem::path data_dir() const { return root_ / "data" / "com.quelmint.fenwa"; }

 private:
  std::filesystem::path root_;
};

}  // namespace fenwa::testing
