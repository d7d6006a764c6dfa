/*
 * Tells protected values from plain ones by their prefix alone.
 */
#include "host/platform/credential_protector.h"

namespace fenwa {

bool is_protected_form(const std::string& stored) { return stored.rfind("fenwa-protected:v1:", 0) == 0; }

}  // namespace fenwa
