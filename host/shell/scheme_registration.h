#pragma once
// Registration of the deep-link scheme (`fenwa:`) with the system for the
// current user, so that opening such a link starts the program. The program
// never registers itself; an installer does, through these operations.
// Windows: HKCU\Software\Classes\fenwa (scheme_registration_win.cpp).
#include <filesystem>

namespace fenwa {

// Links of the scheme start `executable` with the link as its one argument.
// Throws std::system_error when the registry refuses.
void register_deep_link_scheme(const std::filesystem::path& executable);

// Removes the scheme's registration (nothing to do when there is none).
// Throws std::system_error when the registry refuses.
void unregister_deep_link_scheme();

// Whether links of the scheme start `executable`.
bool is_deep_link_scheme_registered(const std::filesystem::path& executable);

}  // namespace fenwa
