#pragma once
// The host's own configuration file, config.json in the roaming config folder:
// the main window's last geometry, the device identifier and a proxy text
// that is stored and returned but not acted upon.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/arg_check.h"

namespace fenwa {

struct AppConfig {
  std::string device_id{};  // empty until get_device_id creates one
  std::optional<std::string> proxy{};
  std::optional<std::uint32_t> width{};   // inner size, physical pixels
  std::optional<std::uint32_t> height{};
  std::optional<std::int32_t> x{};        // outer position, physical screen pixels
  std::optional<std::int32_t> y{};

  bool operator==(const AppConfig&) const = default;
};

// A failure to find or write the file; what() is the error text.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The path of config.json; creates the folder when it is missing. Throws ConfigError.
std::filesystem::path config_path();

// The stored configuration, or the default when there is no usable file. Never fails.
AppConfig read_config();

// Replaces the file with `config`: written to a temporary file in the same
// folder, flushed to disk, then renamed over config.json, so a crash or a
// full disk never leaves a torn file. Throws ConfigError.
void write_config(const AppConfig& config);

// The installation's device identifier, created and stored on first use.
// A failure to store it is ignored (the identifier is then not kept).
std::string get_device_id();

// The record as a JSON object with the six keys in order (null for absent values).
Json config_to_json(const AppConfig& config);
// Reading rules for one JSON value: an object with `device_id` a string, the
// other keys missing, null or of their type and range, unknown keys ignored.
ArgCheck config_check();
// Converts a value that passed config_check().
AppConfig config_from_json(const Json& value);

// The file's exact bytes: pretty-printed, two-space indent, no final newline.
std::string config_file_text(const AppConfig& config);
// Parses the file's bytes under the reading rules; a key given twice or
// anything after the object makes the whole text invalid.
std::optional<AppConfig> parse_config_file(std::string_view text);

}  // namespace fenwa
