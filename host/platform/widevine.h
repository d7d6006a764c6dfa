#pragma once
// Where the Widevine content decryption module of an installed browser is.
// Fenwa never downloads or ships one; it uses the one the user already has.
#include <filesystem>
#include <optional>
#include <string>

namespace fenwa {

// The CDM interface versions this engine loads (Qt WebEngine 6's Chromium).
inline constexpr int kCdmInterfaceVersions[] = {10};

struct WidevineSearch {
  std::optional<std::filesystem::path> setting;  // FENWA_WIDEVINE_PATH: the library, or its CDM folder
  std::filesystem::path config_dir;              // the user's config folder (~/.config)
  std::filesystem::path home;                    // Flatpak apps' folders (~/.var/app), Firefox's profiles (~/.mozilla)
  std::filesystem::path opt_dir = "/opt";        // where browsers install
};

struct WidevineCdm {
  std::filesystem::path library;
  std::string version;  // the manifest's, else the version folder's name; empty when neither says
  // What it was found through: "setting", "chrome", "chromium", "chrome-flatpak",
  // "chromium-flatpak", "firefox" or "chrome-install".
  std::string source;
};

// The module found, in this order: the setting; the component-updated module
// each Chrome and Chromium (native, then Flatpak) names in its
// latest-component-updated-widevine-cdm file; their WidevineCdm folders
// (newest version first); the gmp-widevinecdm folder of every Firefox profile
// (newest version first); Chrome's install folder under /opt. A folder
// without the library is skipped, and so is one whose manifest.json offers
// none of kCdmInterfaceVersions or does not read (with a line on stderr).
std::optional<WidevineCdm> find_widevine_cdm(const WidevineSearch& search);

// The search for this user: FENWA_WIDEVINE_PATH, XDG_CONFIG_HOME or ~/.config, HOME.
WidevineSearch widevine_search_from_environment();

}  // namespace fenwa
