/*
 * Finds a Widevine library on disk by trying places in turn: the configured path, then the version
 * folders under two browsers' configuration folders, then Chrome's install folder. The environment
 * is read apart from the search, which works on whatever folders WidevineSearch names. File system
 * errors count as not found.
 */
#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "host/shell/widevine.h"

namespace fenwa {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLibrary = "libwidevinecdm.so";

// A CDM folder (a version folder, or the one in a browser's install folder)
// holds the library under _platform_specific/linux_x64.
std::optional<fs::path> library_in(const fs::path& folder) {
  std::error_code error;
  const fs::path library = folder / "_platform_specific" / "linux_x64" / kLibrary;
  if (fs::is_regular_file(library, error)) return library;
  return std::nullopt;
}

// "4.10.2710.0" as numbers; nullopt when a part is not a number.
std::optional<std::vector<unsigned long>> version_of(const std::string& name) {
  std::vector<unsigned long> parts;
  std::size_t at = 0;
  // A position equal to the size still runs, so a trailing dot yields an empty part: "4." gives
  // "4", then "" at 2, and is rejected. After the last part the position is size + 1 and the loop
  // ends.
  while (at <= name.size()) {
    const std::size_t dot = std::min(name.find('.', at), name.size());
    const std::string part = name.substr(at, dot - at);
    // At most nine digits keep std::stoul in range, so it cannot throw.
    if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    parts.push_back(std::stoul(part));
    at = dot + 1;
  }
  return parts;
}

struct Candidate {
  std::vector<unsigned long> version;
  std::size_t browser;  // order of the browsers, for equal versions
  fs::path library;
};

}  // namespace

std::optional<fs::path> find_widevine_cdm(const WidevineSearch& search) {
  std::error_code error;
  // The setting may name the library itself or a CDM folder; one that leads to neither falls
  // through to the browsers.
  if (search.setting) {
    if (fs::is_regular_file(*search.setting, error)) return *search.setting;
    if (auto library = library_in(*search.setting)) return library;
  }
  const char* browsers[] = {"google-chrome", "chromium"};
  std::vector<Candidate> candidates;
  for (std::size_t browser = 0; browser < std::size(browsers); ++browser) {
    const fs::path components = search.config_dir / browsers[browser] / "WidevineCdm";
    for (fs::directory_iterator it(components, error), end; !error && it != end; it.increment(error)) {
      auto version = version_of(it->path().filename().string());
      if (!version) continue;
      if (auto library = library_in(it->path())) candidates.push_back({std::move(*version), browser, std::move(*library)});
    }
    error.clear();
  }
  if (!candidates.empty()) {
    return std::min_element(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
             return a.version != b.version ? a.version > b.version : a.browser < b.browser;
           })->library;
  }
  return library_in(search.opt_dir / "google" / "chrome" / "WidevineCdm");
}

WidevineSearch widevine_search_from_environment() {
  WidevineSearch search;
  if (const char* setting = std::getenv("FENWA_WIDEVINE_PATH"); setting && *setting) search.setting = fs::path(setting);
  // A relative XDG_CONFIG_HOME is passed over in favour of .config under $HOME.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && fs::path(config).is_absolute()) {
    search.config_dir = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    search.config_dir = fs::path(home) / ".config";
  }
  return search;
}

}  // namespace fenwa
