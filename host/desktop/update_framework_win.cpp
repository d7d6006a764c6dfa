// Stands in for the installer and update framework, which this build does not
// carry yet: every copy runs as a development build outside an installation,
// so the host checks the feed's manifest itself and never applies packages.
#include "host/desktop/update_framework.h"

namespace fenwa::updater {

std::unique_ptr<UpdateManager> create_update_manager(const std::string&) { return nullptr; }

}  // namespace fenwa::updater
