/*
 * Looks for a Widevine library in the setting, the browsers' folders and the Firefox profiles, and
 * answers the first one its manifest does not rule out. candidates_of gathers the library files
 * that exist, in order of preference, with version folders collected by add_versions and sorted by
 * append_newest_first. usable then checks the manifest of one candidate at a time, and a refused
 * candidate is logged before the next is tried. A pointer file or profiles.ini that cannot be read
 * adds no candidates and does not stop the search.
 */
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/json_reader.h"
#include "host/log.h"
#include "host/platform/regular_file.h"
#include "host/platform/widevine.h"

namespace fenwa {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLibrary = "libwidevinecdm.so";
constexpr const char* kLatestFile = "latest-component-updated-widevine-cdm";
constexpr std::size_t kMaxSmallFile = 64 * 1024;  // a manifest, a pointer file, profiles.ini

// The error_code overload turns a missing or inaccessible path into nullopt instead of an
// exception. A link to a regular file counts, because is_regular_file follows links.
std::optional<fs::path> regular_file(const fs::path& file) {
  std::error_code error;
  if (fs::is_regular_file(file, error)) return file;
  return std::nullopt;
}

// A Chrome CDM folder (a version folder, or the one in the install folder)
// holds the library under _platform_specific/linux_x64; Firefox's version
// folder holds it directly.
std::optional<fs::path> chrome_library_in(const fs::path& folder) {
  return regular_file(folder / "_platform_specific" / "linux_x64" / kLibrary);
}
std::optional<fs::path> firefox_library_in(const fs::path& folder) { return regular_file(folder / kLibrary); }

// The folder of a library's manifest.json: the CDM folder.
fs::path cdm_folder_of(const fs::path& library) {
  // For X/_platform_specific/linux_x64/libwidevinecdm.so the answer is X, two folders above the
  // library's own. In any other layout the manifest is expected right beside the library.
  const fs::path parent = library.parent_path();
  if (parent.filename() == "linux_x64" && parent.parent_path().filename() == "_platform_specific") {
    return parent.parent_path().parent_path();
  }
  return parent;
}

// "4.10.2710.0" as numbers; nullopt when a part is not a number.
std::optional<std::vector<unsigned long>> version_of(const std::string& name) {
  std::vector<unsigned long> parts;
  std::size_t at = 0;
  // The bound is <= so that a trailing dot is noticed: for "4.10." the last round starts at 5, the
  // size, reads an empty part and refuses the name. An empty name is refused the same way.
  while (at <= name.size()) {
    const std::size_t dot = std::min(name.find('.', at), name.size());
    const std::string part = name.substr(at, dot - at);
    // Nine digits at most keep a part below 1000000000, so stoul cannot overflow even a 32-bit
    // unsigned long.
    if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    parts.push_back(std::stoul(part));
    at = dot + 1;
  }
  return parts;
}

struct Candidate {
  fs::path library;
  std::string source;
  std::string folder_version;  // the version folder's name, when there is one
};

// The version folders under `folder` whose library `library_in` finds, newest first.
struct Versioned {
  std::vector<unsigned long> version;
  std::size_t order;  // of the folder searched, for equal versions
  Candidate candidate;
};
void add_versions(std::vector<Versioned>& found, const fs::path& folder, std::size_t order, const std::string& source,
                  std::optional<fs::path> (*library_in)(const fs::path&)) {
  std::error_code error;
  // A folder that cannot be opened sets error and the loop body never runs; an error while
  // stepping ends the listing but keeps what was already found.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    auto version = version_of(name);
    if (!version) continue;
    if (auto library = library_in(it->path())) found.push_back({std::move(*version), order, {std::move(*library), source, name}});
  }
}
void append_newest_first(std::vector<Candidate>& candidates, std::vector<Versioned> found) {
  std::stable_sort(found.begin(), found.end(), [](const Versioned& a, const Versioned& b) {
    return a.version != b.version ? a.version > b.version : a.order < b.order;
  });
  for (Versioned& each : found) candidates.push_back(std::move(each.candidate));
}

std::string trim(std::string text) {
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// The CDM folder a latest-component-updated-widevine-cdm file names: JSON
// {"Path": "..."} as Chromium writes it, or the bare path.
std::optional<fs::path> pointed_folder(const fs::path& file) {
  const auto text = read_regular_file(file, kMaxSmallFile);
  if (!text) return std::nullopt;
  std::string path = trim(*text);
  if (!path.empty() && path.front() == '{') {
    try {
      const Json pointer = read_json(path);
      const auto it = pointer.find("Path");
      if (it == pointer.end() || !it->is_string()) return std::nullopt;
      path = it->get<std::string>();
    } catch (const JsonReadError&) {
      return std::nullopt;
    }
  }
  // A relative path is refused because it would resolve against the host's working folder.
  if (path.empty() || !fs::path(path).is_absolute()) return std::nullopt;
  return fs::path(path);
}

// The profile folders profiles.ini lists, in its order.
std::vector<fs::path> firefox_profiles(const fs::path& firefox) {
  std::vector<fs::path> profiles;
  const auto text = read_regular_file(firefox / "profiles.ini", kMaxSmallFile);
  if (!text) return profiles;
  std::istringstream lines(*text);
  std::string line;
  bool in_profile = false;
  bool relative = true;
  std::string path;
  // Path and IsRelative may come in either order, so a profile is added only once its section
  // ends. "Path=abc.default" gives <firefox>/abc.default unless IsRelative=0 is also present,
  // which takes the path as written. The reset keeps one section's values out of the next.
  const auto close_section = [&] {
    if (in_profile && !path.empty()) profiles.push_back(relative ? firefox / path : fs::path(path));
    in_profile = false;
    relative = true;
    path.clear();
  };
  while (std::getline(lines, line)) {
    line = trim(line);
    if (!line.empty() && line.front() == '[') {
      close_section();
      // [Profile0] passes, while a section such as [General] does not, so its keys are ignored.
      in_profile = line.rfind("[Profile", 0) == 0;
    } else if (in_profile && line.rfind("Path=", 0) == 0) {
      path = line.substr(5);
    } else if (in_profile && line.rfind("IsRelative=", 0) == 0) {
      relative = line.substr(11) != "0";
    }
  }
  // No header follows the last section, so without this call its profile would be lost.
  close_section();
  return profiles;
}

// Every place, in the order of the search.
std::vector<Candidate> candidates_of(const WidevineSearch& search) {
  std::vector<Candidate> candidates;
  // The path is tried as the library file first, then as a CDM folder in Chrome's layout. When
  // neither fits, the search goes on with the browsers.
  if (search.setting) {
    if (auto library = regular_file(*search.setting)) candidates.push_back({*library, "setting", ""});
    else if (auto in_folder = chrome_library_in(*search.setting)) candidates.push_back({*in_folder, "setting", ""});
  }
  struct Browser {
    fs::path folder;
    const char* source;
  };
  // A folder not known (no HOME) is not searched, rather than taken relative to the working folder.
  std::vector<Browser> browsers;
  if (!search.config_dir.empty()) {
    browsers.push_back({search.config_dir / "google-chrome", "chrome"});
    browsers.push_back({search.config_dir / "chromium", "chromium"});
  }
  if (!search.home.empty()) {
    const fs::path flatpaks = search.home / ".var" / "app";
    browsers.push_back({flatpaks / "com.google.Chrome" / "config" / "google-chrome", "chrome-flatpak"});
    browsers.push_back({flatpaks / "org.chromium.Chromium" / "config" / "chromium", "chromium-flatpak"});
  }
  for (const Browser& browser : browsers) {
    // The first file that yields an absolute path settles the browser, even when the folder it
    // names lacks the library. The second place is tried only when the first gives no path.
    for (const fs::path& file : {browser.folder / "WidevineCdm" / kLatestFile, browser.folder / kLatestFile}) {
      const auto folder = pointed_folder(file);
      if (!folder) continue;
      if (auto library = chrome_library_in(*folder)) candidates.push_back({*library, browser.source, folder->filename().string()});
      break;
    }
  }
  // All browsers' versions are sorted together, so a newer Chromium module precedes an older
  // Chrome one, and the browser's index decides only between equal versions. A library already
  // added through a pointer file can appear here again, later in the list.
  std::vector<Versioned> components;
  for (std::size_t i = 0; i < browsers.size(); ++i) {
    add_versions(components, browsers[i].folder / "WidevineCdm", i, browsers[i].source, chrome_library_in);
  }
  append_newest_first(candidates, std::move(components));
  std::vector<Versioned> plugins;
  const auto profiles = search.home.empty() ? std::vector<fs::path>{} : firefox_profiles(search.home / ".mozilla" / "firefox");
  for (std::size_t i = 0; i < profiles.size(); ++i) add_versions(plugins, profiles[i] / "gmp-widevinecdm", i, "firefox", firefox_library_in);
  append_newest_first(candidates, std::move(plugins));
  if (auto library = chrome_library_in(search.opt_dir / "google" / "chrome" / "WidevineCdm")) {
    candidates.push_back({*library, "chrome-install", ""});
  }
  return candidates;
}

std::string supported_interfaces() {
  std::string text;
  for (int version : kCdmInterfaceVersions) text += (text.empty() ? "" : ", ") + std::to_string(version);
  return text;
}

// The module of a candidate, or why this engine cannot load it (the manifest
// beside it, when there is one, names its version and CDM interfaces).
std::optional<WidevineCdm> usable(const Candidate& candidate, std::string& why) {
  WidevineCdm cdm{candidate.library, candidate.folder_version, candidate.source};
  const fs::path manifest_file = cdm_folder_of(candidate.library) / "manifest.json";
  std::error_code error;
  // Without a manifest nothing speaks against the library, so it is accepted with the folder's
  // name as its version, which may be empty.
  if (!fs::exists(manifest_file, error)) return cdm;
  const auto text = read_regular_file(manifest_file, kMaxSmallFile);
  Json manifest;
  try {
    // A file that is too large or unreadable and one with invalid JSON both leave manifest without
    // an object, so the check below refuses them alike.
    if (text) manifest = read_json(*text);
  } catch (const JsonReadError&) {
  }
  if (!manifest.is_object()) {
    why = "its manifest.json does not read";
    return std::nullopt;
  }
  if (auto version = manifest.find("version"); version != manifest.end() && version->is_string()) {
    cdm.version = version->get<std::string>();
  }
  const auto interfaces = manifest.find("x-cdm-interface-versions");
  // Only a stated list can rule a module out; a manifest without one, or with a value that is not
  // a string, is accepted.
  if (interfaces == manifest.end() || !interfaces->is_string()) return cdm;
  std::istringstream offered(interfaces->get<std::string>());
  // The list is split at commas and compared as text after trimming: "9, 10" gives "9" and then
  // "10", which matches interface 10.
  for (std::string each; std::getline(offered, each, ',');) {
    const std::string number = trim(each);
    for (int version : kCdmInterfaceVersions) {
      if (number == std::to_string(version)) return cdm;
    }
  }
  why = "it offers CDM interface " + interfaces->get<std::string>() + ", this engine loads " + supported_interfaces();
  return std::nullopt;
}

}  // namespace

std::optional<WidevineCdm> find_widevine_cdm(const WidevineSearch& search) {
  for (const Candidate& candidate : candidates_of(search)) {
    std::string why;
    if (auto cdm = usable(candidate, why)) return cdm;
    log_line("Widevine: skipped " + cdm_folder_of(candidate.library).string() + ": " + why);
  }
  return std::nullopt;
}

WidevineSearch widevine_search_from_environment() {
  WidevineSearch search;
  if (const char* setting = std::getenv("FENWA_WIDEVINE_PATH"); setting && *setting) search.setting = fs::path(setting);
  const char* home = std::getenv("HOME");
  if (home && *home) search.home = home;
  // A relative XDG_CONFIG_HOME is passed over for HOME/.config. When HOME is unset or empty too,
  // config_dir stays empty and candidates_of leaves out the native Chrome and Chromium folders.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config && fs::path(config).is_absolute()) {
    search.config_dir = config;
  } else if (home && *home) {
    search.config_dir = fs::path(home) / ".config";
  }
  return search;
}

}  // namespace fenwa
