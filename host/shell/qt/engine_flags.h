#pragma once
// The Chromium switches the host gives Qt WebEngine at start, as arguments of
// the application (each whole, so a path with spaces stays one switch).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fenwa {

struct EngineFlagOptions {
  bool as_root = false;  // Chromium's sandbox cannot run as root: only then is it off
  std::optional<std::filesystem::path> widevine;  // the Widevine module found, if any
};

std::vector<std::string> engine_flags(const EngineFlagOptions& options);

}  // namespace fenwa
