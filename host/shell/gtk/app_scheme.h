#pragma once
// The app's own origin: a custom URI scheme of WebKitGTK, registered as
// secure, serving the embedded UI files. The entry page gets the content
// security policy as a response header.
#include <webkit2/webkit2.h>

#include <span>
#include <string>

#include "host/shell/embedded_files.h"

namespace fenwa {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

struct AppSchemeContent {
  std::span<const EmbeddedFile> files;
  std::string content_security_policy;  // for the entry page
  std::string script_nonce;             // set on the entry page's script elements
};

// Registers the scheme on `context`; `content` must outlive it.
void register_app_scheme(WebKitWebContext* context, const AppSchemeContent& content);

}  // namespace fenwa
