#pragma once
// The update framework's start-up hook. Linux has no installer framework:
// what remains is that a start by an installer hook ends at once.
#include <string>
#include <vector>

namespace fenwa {

// Whether `arguments` (after the program path) are an installer hook call:
// the first is "--install", "--updated", "--obsolete" or "--uninstall"
// (ASCII case ignored) and a version follows it. The process then exits 0 without a window.
bool is_installer_hook_call(const std::vector<std::string>& arguments);

}  // namespace fenwa
