#pragma once
// Per-user folders of the application. One implementation per platform backend.
#include <filesystem>

namespace fenwa::paths {

// Local (non-roaming) data: the store, the lyric cache, the web view profile.
// Linux: $XDG_DATA_HOME (default ~/.local/share) / <identifier>.
std::filesystem::path local_data_dir();

// Roaming configuration: config.json and the key-value store files.
// Linux: $XDG_CONFIG_HOME (default ~/.config) / <identifier>.
std::filesystem::path roaming_config_dir();

}  // namespace fenwa::paths
