/*
 * Decides whether the feed offers a newer version and drives an update through a manager obtained
 * from the caller's factory. A null manager splits the paths: a check falls back to reading the
 * manifest here, while applying is refused. Calls to the factory and the manager pass through one
 * wrapper that turns standard exceptions into UpdateError. Choosing the greatest package and
 * comparing it with the running version are separate steps, so a manager can use them on a
 * manifest it fetched itself.
 */
#include "host/desktop/updater.h"

#include <exception>

#include "host/app_info.h"
#include "host/platform/http_client.h"
#include "host/desktop/update_channel.h"
#include "host/desktop/updater_version.h"
#include "host/json_reader.h"

namespace fenwa::updater {
namespace {

// A release list is a few kilobytes; anything near this is not one.
constexpr std::size_t kManifestLimit = 4u << 20;

bool equals_ignoring_ascii_case(const std::string& text, std::string_view expected) {
  if (text.size() != expected.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(expected[i])) return false;
  }
  return true;
}

const Version& running_version() {
  // Parsed once, on first use. The result is dereferenced untested, so app_info::kVersion must be
  // text that Version::parse accepts.
  static const Version version = *Version::parse(app_info::kVersion);
  return version;
}

// Runs one call into the update framework; its failures are answered with the
// framework's own description.
template <typename Call>
auto framework(Call call) -> decltype(call()) {
  try {
    return call();
  } catch (const std::exception& error) {
    throw UpdateError(error.what());
  }
}

}  // namespace

std::optional<std::string> check_manifest(const std::string& feed_base) {
  HttpResponse response;
  try {
    HttpClient client(HttpClient::Options{});
    response = client.get(feed_base + "/releases." + kChannel + ".json", {}, {}, kManifestLimit);
  } catch (const HttpError& error) {
    throw UpdateError(std::string("请求更新清单失败: ") + error.what());
  }
  // The status is not examined: whatever body came back is the manifest.
  Json manifest;
  try {
    manifest = read_json(response.body);
  } catch (const JsonReadError& error) {
    throw UpdateError(std::string("解析更新清单失败: ") + error.what());
  }
  if (!manifest.is_object() || !manifest.contains("Assets") || !manifest["Assets"].is_array()) {
    throw UpdateError("更新清单缺少 Assets 字段");
  }

  const auto newest = newest_full_package(manifest["Assets"]);
  // The manifest's own text is returned, not a rebuilt one, so build metadata stays in it.
  if (newest && is_newer_than_running(newest->version)) return newest->version;
  return std::nullopt;
}

std::optional<FullPackage> newest_full_package(const Json& assets) {
  std::optional<Version> greatest;
  std::optional<FullPackage> newest;
  for (const Json& asset : assets) {
    // Entries that are malformed, of another type or without a parsable version are skipped, so
    // one bad entry does not hide the others.
    if (!asset.is_object()) continue;
    const auto version = asset.find("Version");
    const auto type = asset.find("Type");
    if (version == asset.end() || type == asset.end() || !version->is_string() || !type->is_string()) continue;
    if (!equals_ignoring_ascii_case(type->get<std::string>(), "Full")) continue;
    const std::string text = version->get<std::string>();
    const auto parsed = Version::parse(text);
    if (!parsed) continue;
    if (!greatest || *parsed > *greatest) {  // on equal versions the first stays
      greatest = parsed;
      // The pointer refers into the caller's assets, which must outlive the result; the version
      // text is a copy.
      newest = FullPackage{&asset, text};
    }
  }
  return newest;
}

bool is_newer_than_running(const std::string& version) {
  const auto parsed = Version::parse(version);
  // Text that does not parse counts as not newer.
  return parsed && *parsed > running_version();
}

std::optional<std::string> check_update_version(const std::string& feed_base, const ManagerFactory& create) {
  const auto manager = framework([&] { return create(feed_base); });
  if (!manager) return check_manifest(feed_base);
  std::optional<std::string> version = framework([&] { return manager->check(); });
  // A factory may supply a manager that does not use Version::parse, so the length limit is
  // applied to its answer here too.
  if (version && version->size() > Version::kMaxLength) {
    throw UpdateError("更新的版本号过长 (the update's version is longer than 64 characters)");
  }
  return version;
}

void apply_update(const std::string& feed_base, const ManagerFactory& create) {
  const auto manager = framework([&] { return create(feed_base); });
  if (!manager) throw UpdateError(kDevelopmentModeText);
  // The check must come first on this same manager, because it records the package that download
  // fetches. Finding nothing is a normal return, not an error.
  if (!framework([&] { return manager->check(); })) return;
  framework([&] { manager->download(); });
  framework([&] { manager->apply_and_restart(); });
}

}  // namespace fenwa::updater
