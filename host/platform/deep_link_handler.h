#pragma once
// The desktop's handler of fenwa: links, for an installed Fenwa (Linux: the
// MIME handler database, x-scheme-handler/fenwa, pointing at the desktop entry
// named by the application identifier; Windows: the URL protocol fenwa under
// HKCU\Software\Classes, opened by the running executable).

namespace fenwa {

// The URL scheme of the app's links.
inline constexpr const char* kDeepLinkScheme = "fenwa";

// Makes Fenwa the user's handler of the scheme. False when Fenwa's desktop
// entry is not installed or the database (registry) cannot be written.
bool register_deep_link_handler();
// Takes Fenwa out of the user's handlers of the scheme (an installed desktop
// entry still names it).
void unregister_deep_link_handler();
// Whether fenwa: links open Fenwa.
bool is_deep_link_handler_registered();

}  // namespace fenwa
