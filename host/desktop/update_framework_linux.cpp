// Linux has no installer and update framework: every copy runs outside an
// installation, so the host checks the feed's manifest itself and never
// applies packages.
#include "host/desktop/update_framework.h"

namespace fenwa::updater {

std::unique_ptr<UpdateManager> create_update_manager(const std::string&) { return nullptr; }

}  // namespace fenwa::updater
