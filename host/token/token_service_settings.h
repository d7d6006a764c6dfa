#pragma once
// Settings of fenwa-token-service: FENWA_TS_* from the environment, over an
// optional config file of NAME=value lines with the same names. The key
// itself never sits in either; FENWA_TS_KEY_FILE names its file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/token/http_server.h"
#include "host/token/login_page.h"

namespace fenwa {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TokenServiceSettings {
  std::filesystem::path key_file;  // FENWA_TS_KEY_FILE (required)
  std::string key_id;              // FENWA_TS_KEY_ID (required)
  std::string team_id;             // FENWA_TS_TEAM_ID (required)
  std::string listen_host = "127.0.0.1";  // FENWA_TS_LISTEN host:port
  int listen_port = 8787;                 // 0: a free port
  std::vector<std::string> app_keys;      // FENWA_TS_APP_KEY, comma-separated (required)
  std::string musickit_script_url = kMusicKitScriptUrl;  // FENWA_TS_MUSICKIT_SCRIPT_URL
  std::int64_t validity_seconds = 15'777'000;  // FENWA_TS_VALIDITY_S
  std::vector<std::string> origins;            // FENWA_TS_ORIGINS, comma-separated
  unsigned rate_limit_per_minute = 120;        // FENWA_TS_RATE_LIMIT (0: off), connections and requests
  ConnectionLimits connections;                // fixed (the tests shorten them)

  // `environment` answers a variable's value or nullopt. The config file is
  // `config_file` when given, else FENWA_TS_CONFIG when set; the environment
  // wins over the file. Throws SettingsError naming the setting at fault.
  static TokenServiceSettings load(const std::function<std::optional<std::string>(const std::string&)>& environment,
                                   std::optional<std::filesystem::path> config_file = std::nullopt);
};

}  // namespace fenwa
