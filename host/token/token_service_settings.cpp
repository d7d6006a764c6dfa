/*
 * Gathers the settings as text in one map, the config file first and the environment over it, and
 * only then checks and converts them. An absent or empty optional setting leaves the struct's
 * default in place. The first bad value throws, so a caller gets a complete set of settings or
 * none.
 */
#include "host/token/token_service_settings.h"

#include <charconv>
#include <fstream>
#include <map>

#include "host/token/developer_token.h"

namespace fenwa {
namespace {

// Serves both as the list of names a config file may use and as the list of variables read from
// the environment, so a new setting must be added here to be seen at all. FENWA_TS_CONFIG isn't in
// it: a config file can't point to another.
constexpr const char* kNames[] = {
    "FENWA_TS_KEY_FILE", "FENWA_TS_KEY_ID",   "FENWA_TS_TEAM_ID", "FENWA_TS_LISTEN",  "FENWA_TS_APP_KEY",
    "FENWA_TS_MUSICKIT_SCRIPT_URL", "FENWA_TS_VALIDITY_S", "FENWA_TS_ORIGINS", "FENWA_TS_RATE_LIMIT",
};

// Dropping '\r' lets files with Windows line ends work. Text of blanks alone gives an empty
// string.
std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

std::map<std::string, std::string> read_config_file(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw SettingsError("cannot read the config file \"" + file.string() + "\"");
  std::map<std::string, std::string> values;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = file.string() + ":" + std::to_string(number);
    // Tested before comments are skipped, so a commented-out key is refused too. The message gives
    // the place, not the line's text.
    if (line.find("PRIVATE KEY") != std::string::npos) {
      throw SettingsError(where + ": the config file must not hold the key itself; name its file in FENWA_TS_KEY_FILE");
    }
    line = trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    const auto equals = line.find('=');
    const std::string name = trimmed(line.substr(0, equals));
    // Without a '=', `name` is the whole line and `equals` is npos; this test must throw before
    // equals + 1 wraps round to 0 below.
    if (equals == std::string::npos || std::find(std::begin(kNames), std::end(kNames), name) == std::end(kNames)) {
      throw SettingsError(where + ": expected one of the FENWA_TS_* settings as NAME=value");
    }
    // Splits at the first '=', so a value may contain more of them. A name given twice keeps its
    // last value.
    values[name] = trimmed(line.substr(equals + 1));
  }
  return values;
}

// Drops blank items: "a, ,b" gives "a" and "b". At the last item `end` is the text's size, so
// `start` moves one past it and the loop ends.
std::vector<std::string> comma_list(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = std::min(text.find(',', start), text.size());
    if (std::string item = trimmed(text.substr(start, end - start)); !item.empty()) items.push_back(item);
    start = end + 1;
  }
  return items;
}

// The whole text must be the number: "60s", " 60" and "+60" are refused. Overflow comes back as an
// error, not as a wrapped value.
template <typename Number>
Number number(const std::string& name, const std::string& text, Number low, Number high) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw SettingsError(name + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                        ", got \"" + text + "\"");
  }
  return value;
}

}  // namespace

TokenServiceSettings TokenServiceSettings::load(
    const std::function<std::optional<std::string>(const std::string&)>& environment,
    std::optional<std::filesystem::path> config_file) {
  // A file passed by the caller wins over the one named in the environment.
  if (!config_file) {
    if (auto named = environment("FENWA_TS_CONFIG"); named && !named->empty()) config_file = *named;
  }
  std::map<std::string, std::string> values;
  if (config_file) values = read_config_file(*config_file);
  for (const char* name : kNames) {
    // An empty variable counts as unset and doesn't hide the file's value.
    if (auto value = environment(name); value && !value->empty()) values[name] = *value;
  }
  const auto value = [&values](const char* name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    return found->second;
  };
  const auto required = [&value](const char* name) {
    auto found = value(name);
    if (!found) throw SettingsError(std::string(name) + " is not set");
    return *found;
  };

  TokenServiceSettings settings;
  settings.key_file = required("FENWA_TS_KEY_FILE");
  settings.key_id = required("FENWA_TS_KEY_ID");
  settings.team_id = required("FENWA_TS_TEAM_ID");
  settings.app_keys = comma_list(required("FENWA_TS_APP_KEY"));
  // Text such as "," passes required() but holds no key, so the list itself is checked as well.
  if (settings.app_keys.empty()) throw SettingsError("FENWA_TS_APP_KEY is not set");
  if (auto listen = value("FENWA_TS_LISTEN")) {
    // address:port, the address either a name or IPv4 text, or IPv6 text in brackets.
    const std::string& text = *listen;
    // The last colon separates the port, so "[::1]:8787" gives "[::1]" and "8787". Without a colon
    // both parts stay empty and fail the checks below.
    const std::size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string port = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    // From index 1 on, the first character outside the address set must be the closing bracket at
    // the end. Size above 2 rules out "[]".
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']' &&
                           host.find_first_not_of("0123456789ABCDEFabcdef:.", 1) == host.size() - 1;
    // Refusing colons here makes brackets compulsory for IPv6: "::1:8787" leaves the host "::1",
    // which fails.
    const bool plain = !host.empty() && host.find_first_of(":[]") == std::string::npos;
    const bool digits = !port.empty() && port.find_first_not_of("0123456789") == std::string::npos;
    if (!(bracketed || plain) || !digits) {
      throw SettingsError("FENWA_TS_LISTEN must be address:port, got \"" + text + "\"");
    }
    // The brackets only mark the address off from the port, so "[::1]" is stored as "::1".
    settings.listen_host = bracketed ? host.substr(1, host.size() - 2) : host;
    settings.listen_port = number<int>("FENWA_TS_LISTEN's port", port, 0, 65535);
  }
  if (auto url = value("FENWA_TS_MUSICKIT_SCRIPT_URL")) {
    // rfind from position 0 can match only at the start, which makes it a prefix test; it is
    // case-sensitive.
    if (url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0) {
      throw SettingsError("FENWA_TS_MUSICKIT_SCRIPT_URL must be an http or https address");
    }
    settings.musickit_script_url = *url;
  }
  if (auto validity = value("FENWA_TS_VALIDITY_S")) {
    settings.validity_seconds = number<std::int64_t>("FENWA_TS_VALIDITY_S", *validity, 60, kMaxDeveloperTokenValidity);
  }
  if (auto origins = value("FENWA_TS_ORIGINS")) settings.origins = comma_list(*origins);
  if (auto limit = value("FENWA_TS_RATE_LIMIT")) {
    // 0 is within the range because it switches the limiter off.
    settings.rate_limit_per_minute = number<unsigned>("FENWA_TS_RATE_LIMIT", *limit, 0, 1'000'000);
  }
  return settings;
}

}  // namespace fenwa
