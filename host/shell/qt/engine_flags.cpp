#include "host/shell/qt/engine_flags.h"

namespace fenwa {

std::vector<std::string> engine_flags(const EngineFlagOptions& options) {
  // The host publishes its own media controls (MPRIS); Chromium's media
  // session service would show the desktop a second Fenwa player.
  std::vector<std::string> flags{"--disable-features=MediaSessionService,HardwareMediaKeyHandling"};
  if (options.as_root) flags.push_back("--no-sandbox");
  if (options.widevine) flags.push_back("--widevine-path=" + options.widevine->string());
  return flags;
}

}  // namespace fenwa
