#pragma once
// The app scheme's transport on WebKitGTK: a custom URI scheme, registered
// as secure, answering as host/shell/app_scheme.h says.
#include <webkit2/webkit2.h>

#include "host/shell/app_scheme.h"

namespace fenwa {

// Registers the scheme on `context`; `content` must outlive it.
void register_app_scheme(WebKitWebContext* context, const AppSchemeContent& content);

}  // namespace fenwa
