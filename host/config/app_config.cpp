/*
 * Turns an AppConfig into the JSON text of config.json and back, and creates the device identifier
 * on demand. Reading is lenient: a folder that cannot be found or text that fails config_check
 * gives a default AppConfig. Writing reports failure as ConfigError and first moves an unusable
 * file out of the way. get_device_id joins the two halves, so its write can be the one that sets
 * such a file aside.
 */
#include "host/config/app_config.h"

#include <limits>
#include <system_error>

#include "host/config/device_id.h"
#include "host/json_reader.h"
#include "host/platform/atomic_file.h"
#include "host/platform/paths.h"
#include "host/platform/regular_file.h"
#include "host/platform/set_aside.h"

namespace fenwa {
namespace {

constexpr const char* kFileName = "config.json";

template <typename T>
std::optional<T> optional_from(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return found->get<T>();
}

}  // namespace

std::filesystem::path config_path() {
  std::filesystem::path folder;
  try {
    folder = paths::roaming_config_dir();
  } catch (const std::exception& error) {
    throw ConfigError(std::string("获取配置目录失败: ") + error.what());
  }
  std::error_code error;
  // Whatever this test leaves in `error` is overwritten by create_directories, so only the
  // creation decides whether to throw.
  if (!std::filesystem::is_directory(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error) throw ConfigError("创建配置目录失败: " + error.message());
  }
  return folder / kFileName;
}

namespace {

// 1 << 20 is 1,048,576 bytes; a larger file counts as unusable, both when reading and before
// writing.
constexpr std::size_t kMaxConfigBytes = 1 << 20;

RegularFileRead config_file(const std::filesystem::path& path) { return read_bounded_file(path, kMaxConfigBytes); }

}  // namespace

AppConfig read_config() {
  std::filesystem::path path;
  try {
    path = config_path();
  } catch (const ConfigError&) {
    return {};
  }
  const RegularFileRead file = config_file(path);
  if (file.status != RegularFileRead::Status::read) return {};
  return parse_config_file(file.text).value_or(AppConfig{});
}

void write_config(const AppConfig& config) {
  const std::filesystem::path path = config_path();
  // A file that does not read, for whatever reason (not a regular file, too
  // large, unreadable, not a config), is the user's data all the same: kept
  // aside, not replaced.
  const RegularFileRead file = config_file(path);
  // Must come before the write, whose rename would destroy the old file. If setting aside fails,
  // the ConfigError ends the call with nothing overwritten.
  if (file.status != RegularFileRead::Status::missing &&
      (file.status != RegularFileRead::Status::read || !parse_config_file(file.text))) {
    try {
      set_aside(path);
    } catch (const std::exception& error) {
      throw ConfigError(std::string("写入配置文件失败: ") + error.what());
    }
  }
  // The text is complete before the write starts, so a value that cannot be dumped, such as a
  // proxy that is not valid UTF-8, leaves a good config.json as it was.
  std::string bytes;
  try {
    bytes = config_file_text(config);
  } catch (const Json::exception& error) {
    throw ConfigError(std::string("序列化配置失败: ") + error.what());
  }
  try {
    write_file_atomically(path, bytes);
  } catch (const std::system_error& error) {
    throw ConfigError("写入配置文件失败: " + error.code().message());
  }
}

std::string get_device_id() {
  AppConfig config = read_config();
  if (config.device_id.empty()) {
    config.device_id = new_device_id();
    try {
      write_config(config);
    } catch (const ConfigError&) {
      // Not kept; the next call creates another identifier.
    }
  }
  return config.device_id;
}

Json config_to_json(const AppConfig& config) {
  return Json{{"device_id", config.device_id}, {"proxy", or_null(config.proxy)},
              {"width", or_null(config.width)},  {"height", or_null(config.height)},
              {"x", or_null(config.x)},          {"y", or_null(config.y)}};
}

// The bounds match the field types of AppConfig. Positions may be negative but sizes may not: x =
// -1920 passes, width = -1 fails. One failing key rejects the whole file, not just that key.
ArgCheck config_check() {
  using Limits32 = std::numeric_limits<std::int32_t>;
  return arg::record({
      {"device_id", arg::string()},
      {"proxy", arg::string(), true},
      {"width", arg::integer(0, std::numeric_limits<std::uint32_t>::max()), true},
      {"height", arg::integer(0, std::numeric_limits<std::uint32_t>::max()), true},
      {"x", arg::integer(Limits32::min(), Limits32::max()), true},
      {"y", arg::integer(Limits32::min(), Limits32::max()), true},
  });
}

// get<T> does not check the range of a number: an unchecked width of 4294967296 would wrap to 0.
// That is why config_check has to pass first.
AppConfig config_from_json(const Json& value) {
  return AppConfig{value.at("device_id").get<std::string>(), optional_from<std::string>(value, "proxy"),
                   optional_from<std::uint32_t>(value, "width"), optional_from<std::uint32_t>(value, "height"),
                   optional_from<std::int32_t>(value, "x"),      optional_from<std::int32_t>(value, "y")};
}

std::string config_file_text(const AppConfig& config) { return config_to_json(config).dump(2); }

std::optional<AppConfig> parse_config_file(std::string_view text) {
  Json value;
  try {
    value = read_json(text, JsonReadOptions{.unique_keys = true});
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
  // An empty result means the check has no complaint.
  if (!config_check()(value).empty()) return std::nullopt;
  return config_from_json(value);
}

}  // namespace fenwa
