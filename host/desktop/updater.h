#pragma once
// The update service: whether the feed offers a newer version than the
// running one, applying an update through the installer framework, and the
// manifest's full packages. The commands and the start-up check that use it
// are in updater_commands.h.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/desktop/update_framework.h"
#include "host/json.h"

namespace fenwa::updater {

inline constexpr const char* kDevelopmentModeText =
    "开发调试模式下不支持自动安装升级包，请使用正式安装版本运行升级。";

// A failed check or update; the message is the text the commands answer.
class UpdateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using ManagerFactory = std::function<std::unique_ptr<UpdateManager>(const std::string& feed_base)>;

// The version text of a newer version, or nothing. Asks the update framework
// and, outside an installation, reads the feed's manifest itself. Blocks;
// throws UpdateError with the text the commands answer.
std::optional<std::string> check_update_version(const std::string& feed_base,
                                                const ManagerFactory& create = create_update_manager);

// The host's own check of "<feed base>/releases.<channel>.json": the greatest full
// package's version text as the manifest writes it, when that is newer than
// the running version. Blocks; throws UpdateError.
std::optional<std::string> check_manifest(const std::string& feed_base);

// A feed's full package: its asset object (inside the manifest) and version text.
struct FullPackage {
  const Json* asset;
  std::string version;
};

// The greatest full package of a manifest's "Assets": "Type" "Full" in any
// ASCII case and a "Version" that parses; the first of equal versions.
std::optional<FullPackage> newest_full_package(const Json& assets);

// Whether the version text `version` is greater than the running version.
bool is_newer_than_running(const std::string& version);

// Downloads and applies an available update; on success the process ends
// inside this call. Returns when there is nothing to apply. Blocks; throws
// UpdateError (outside an installation: kDevelopmentModeText).
void apply_update(const std::string& feed_base, const ManagerFactory& create = create_update_manager);

}  // namespace fenwa::updater
