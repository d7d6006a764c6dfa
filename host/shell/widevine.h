#pragma once
// Where the Widevine content decryption module of an installed browser is.
// Fenwa never downloads or ships one; it uses the one the user already has.
#include <filesystem>
#include <optional>

namespace fenwa {

struct WidevineSearch {
  std::optional<std::filesystem::path> setting;  // FENWA_WIDEVINE_PATH: the library, or its CDM folder
  std::filesystem::path config_dir;              // the user's config folder (~/.config)
  std::filesystem::path opt_dir = "/opt";        // where browsers install
};

// The library found, in this order: the setting; the browsers' component
// folders under the config folder (newest version first); the browser's
// install folder under /opt. A folder without the library is skipped.
std::optional<std::filesystem::path> find_widevine_cdm(const WidevineSearch& search);

// The search for this user: FENWA_WIDEVINE_PATH, XDG_CONFIG_HOME or ~/.config.
WidevineSearch widevine_search_from_environment();

}  // namespace fenwa
