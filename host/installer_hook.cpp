/*
 * Decides from the argument count and the first argument alone whether the start is a hook call; a
 * second argument has to be there, but its text is never looked at.
 */
#include "host/installer_hook.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace fenwa {
namespace {

// Lengths are compared first because std::equal reads as many characters from b as a holds.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

}  // namespace

bool is_installer_hook_call(const std::vector<std::string>& arguments) {
  static constexpr std::array<std::string_view, 4> kHooks = {"--install", "--updated", "--obsolete", "--uninstall"};
  if (arguments.size() < 2) return false;
  return std::any_of(kHooks.begin(), kHooks.end(),
                     [&](std::string_view hook) { return equals_ignoring_ascii_case(arguments[0], hook); });
}

}  // namespace fenwa
