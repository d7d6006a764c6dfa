/*
 * Decides which processes count as older copies, using only paths and arguments, so the platform
 * sweeps share one set of rules.
 */
#include "host/desktop/instance.h"

#include <algorithm>

namespace fenwa {

bool is_headless_run(const std::vector<std::string>& arguments) {
  // Only the first argument counts.
  return !arguments.empty() && arguments.front() == "--invoke";
}

std::optional<std::filesystem::path> installation_root(const std::filesystem::path& executable) {
  const std::filesystem::path folder = executable.parent_path();
  const std::string name = folder.filename().string();
  // Folds ASCII letters by hand, so "Current" matches whatever the locale.
  const bool is_current = std::ranges::equal(name, std::string_view("current"), [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
  });
  if (!is_current) return std::nullopt;
  return folder.parent_path();
}

bool is_previous_instance(const std::string& own, const std::optional<std::string>& root,
                          const std::string& candidate) {
  return candidate == own || (root && candidate.rfind(*root, 0) == 0);
}

}  // namespace fenwa
