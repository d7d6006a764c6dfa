/*
 * Builds browser folder trees under a temporary root, runs the Widevine search over them and
 * checks which library it picks. Each row of one table describes a whole tree: its files are
 * written, the search is pointed at the config, home and opt folders below the root, and the
 * result and the stderr text are compared with the row. The rows together fix the order of
 * preference: the setting, then the Chrome and Chromium components with their Flatpaks, then
 * Firefox plugins, then the install folder under /opt. The libraries are stub text, so a choice
 * has to rest on paths, pointer files and manifests, not on loading a module.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "host/platform/widevine.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {
namespace fs = std::filesystem;

// The library's place inside a CDM folder as Chrome lays it out. Firefox keeps the library
// directly in the version folder, so the Firefox rows spell out their paths without it.
const std::string kLib = "_platform_specific/linux_x64/libwidevinecdm.so";
const std::string kChrome = "config/google-chrome/WidevineCdm/";
const std::string kChromium = "config/chromium/WidevineCdm/";
const std::string kChromeFlatpak = "home/.var/app/com.google.Chrome/config/google-chrome/WidevineCdm/";
const std::string kChromiumFlatpak = "home/.var/app/org.chromium.Chromium/config/chromium/WidevineCdm/";
const std::string kFirefox = "home/.mozilla/firefox/";
const std::string kOpt = "opt/google/chrome/WidevineCdm/";

// A manifest as the browsers write it, offering CDM interface `interfaces`.
std::string manifest(const std::string& version, const std::string& interfaces) {
  // `interfaces` goes in as text and may be a list: "9,10" offers two interfaces. The host
  // versions repeat it, and the module version stays at 4.
  return R"({"name":"WidevineCdm","version":")" + version + R"(","x-cdm-module-versions":"4","x-cdm-interface-versions":")" +
         interfaces + R"(","x-cdm-host-versions":")" + interfaces + R"("})";
}

// "@ROOT@" in a file's text stands for the temporary folder.
struct File {
  std::string path;
  // Enough for a library, which only has to exist; manifests, pointer files and profiles.ini bring
  // their own text.
  std::string text = "stub";
};

// One folder tree and what the search has to make of it. Rows are filled in by position, so a new
// member belongs at the end, with a default, or the existing rows shift.
struct Layout {
  const char* name;
  std::vector<File> files;           // under the temporary folder
  std::vector<std::string> folders;  // empty folders
  const char* setting;               // relative to the folder, or nullptr
  const char* expected;              // the library relative to the folder, or nullptr for none
  // Compared only where a row gives it, as is the source below; a row that is about the choice of
  // library can leave both out.
  const char* version = "";
  const char* source = "";
  const char* log = "";  // a line stderr must carry
};

// Takes the text by value and searches from the start after each replacement until no mark is
// left. The root's own path must not contain the mark, or the loop would not end. It serves the
// files' text and the expected log line alike, as both may hold absolute paths.
std::string replace_root(std::string text, const fs::path& root) {
  const std::string mark = "@ROOT@";
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), root.string());
  return text;
}

TEST(Widevine, LookupOverFolderLayouts) {
  const std::string profiles = kFirefox + "profiles.ini";
  // The sections stand out of numerical order, and work.profile is not the default. The row that
  // puts the newest plugin there would fail if only the default profile were searched. The Install
  // section names a folder under Default but has no Path, so it is not a profile.
  const std::string twoProfiles =
      "[General]\nStartWithLastProfile=1\n\n[Profile1]\nName=work\nIsRelative=1\nPath=work.profile\n\n"
      "[Profile0]\nName=default\nIsRelative=1\nPath=abcd1234.default-release\nDefault=1\n\n[Install4F96D1932A9F858E]\nDefault=abcd1234.default-release\n";
  const Layout layouts[] = {
      {"nothing installed", {}, {}, nullptr, nullptr},
      {"one Chrome component", {{kChrome + "4.10.2710.0/" + kLib}}, {}, nullptr,
       "config/google-chrome/WidevineCdm/4.10.2710.0/_platform_specific/linux_x64/libwidevinecdm.so", "4.10.2710.0", "chrome"},
      {"newest version wins by number, not by text",
       {{kChrome + "4.9.0.0/" + kLib}, {kChrome + "4.10.0.0/" + kLib}}, {}, nullptr,
       "config/google-chrome/WidevineCdm/4.10.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"newest across Chrome and Chromium",
       {{kChrome + "4.10.1.0/" + kLib}, {kChromium + "4.10.2.0/" + kLib}}, {}, nullptr,
       "config/chromium/WidevineCdm/4.10.2.0/_platform_specific/linux_x64/libwidevinecdm.so", "4.10.2.0", "chromium"},
      {"a newer folder without the library is skipped",
       {{kChrome + "4.10.1.0/" + kLib}, {kChrome + "4.11.0.0/manifest.json", manifest("4.11.0.0", "10")}}, {kChrome + "4.12.0.0"}, nullptr,
       "config/google-chrome/WidevineCdm/4.10.1.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"a folder that is no version is skipped",
       {{kChrome + "latest/" + kLib}, {kChrome + "1.0.0.0/" + kLib}}, {}, nullptr,
       "config/google-chrome/WidevineCdm/1.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"the install folder under /opt last", {{kOpt + kLib}}, {}, nullptr,
       "opt/google/chrome/WidevineCdm/_platform_specific/linux_x64/libwidevinecdm.so", "", "chrome-install"},
      {"a component before the install folder", {{kOpt + kLib}, {kChromium + "4.0.0.0/" + kLib}}, {}, nullptr,
       "config/chromium/WidevineCdm/4.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"the setting overrides, as the library", {{kChrome + "9.0.0.0/" + kLib}, {"own/libwidevinecdm.so"}}, {},
       "own/libwidevinecdm.so", "own/libwidevinecdm.so", "", "setting"},
      {"the setting overrides, as a CDM folder, its manifest naming the version",
       {{kChrome + "9.0.0.0/" + kLib}, {"own/" + kLib}, {"own/manifest.json", manifest("4.10.2830.0", "10")}}, {}, "own",
       "own/_platform_specific/linux_x64/libwidevinecdm.so", "4.10.2830.0", "setting"},
      {"a setting pointing at nothing falls back", {{kChrome + "9.0.0.0/" + kLib}}, {}, "missing/libwidevinecdm.so",
       "config/google-chrome/WidevineCdm/9.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},

      // Flatpak browsers keep their config under ~/.var/app.
      {"the Chromium Flatpak's component", {{kChromiumFlatpak + "4.10.2710.0/" + kLib}}, {}, nullptr,
       "home/.var/app/org.chromium.Chromium/config/chromium/WidevineCdm/4.10.2710.0/_platform_specific/linux_x64/libwidevinecdm.so",
       "4.10.2710.0", "chromium-flatpak"},
      {"the Chrome Flatpak's component, newer than the native Chrome's",
       {{kChrome + "4.10.1.0/" + kLib}, {kChromeFlatpak + "4.10.3.0/" + kLib}}, {}, nullptr,
       "home/.var/app/com.google.Chrome/config/google-chrome/WidevineCdm/4.10.3.0/_platform_specific/linux_x64/libwidevinecdm.so",
       "4.10.3.0", "chrome-flatpak"},

      // The component updater's pointer comes before any version folder.
      {"the component-updated module named in Chromium's pointer file (JSON) beats a newer folder",
       {{kChrome + "9.0.0.0/" + kLib}, {"updated/4.10.2830.0/" + kLib}, {"updated/4.10.2830.0/manifest.json", manifest("4.10.2830.0", "10")},
        {kChromium + "latest-component-updated-widevine-cdm", R"({"Path":"@ROOT@/updated/4.10.2830.0"})"}},
       {}, nullptr, "updated/4.10.2830.0/_platform_specific/linux_x64/libwidevinecdm.so", "4.10.2830.0", "chromium"},
      {"a pointer file in the Flatpak's config folder, as a bare path",
       {{"updated/4.10.1.0/" + kLib},
        {"home/.var/app/com.google.Chrome/config/google-chrome/latest-component-updated-widevine-cdm", "@ROOT@/updated/4.10.1.0\n"}},
       {}, nullptr, "updated/4.10.1.0/_platform_specific/linux_x64/libwidevinecdm.so", "4.10.1.0", "chrome-flatpak"},
      {"a pointer to a folder without the library falls back to the version folders",
       {{kChrome + "4.0.0.0/" + kLib}, {kChrome + "latest-component-updated-widevine-cdm", R"({"Path":"@ROOT@/gone"})"}}, {}, nullptr,
       "config/google-chrome/WidevineCdm/4.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},

      // Firefox: the gmp-widevinecdm folder of every profile profiles.ini lists.
      {"a Firefox profile's plugin, newest across the profiles",
       {{profiles, twoProfiles},
        {kFirefox + "abcd1234.default-release/gmp-widevinecdm/4.10.2557.0/libwidevinecdm.so"},
        {kFirefox + "work.profile/gmp-widevinecdm/4.10.2710.0/libwidevinecdm.so"},
        {kFirefox + "work.profile/gmp-widevinecdm/4.10.2710.0/manifest.json", manifest("4.10.2710.0", "10")}},
       {}, nullptr, "home/.mozilla/firefox/work.profile/gmp-widevinecdm/4.10.2710.0/libwidevinecdm.so", "4.10.2710.0", "firefox"},
      {"a profile elsewhere (IsRelative=0)",
       {{profiles, "[Profile0]\nName=x\nIsRelative=0\nPath=@ROOT@/elsewhere/x\n"}, {"elsewhere/x/gmp-widevinecdm/4.10.0.0/libwidevinecdm.so"}}, {},
       nullptr, "elsewhere/x/gmp-widevinecdm/4.10.0.0/libwidevinecdm.so", "4.10.0.0", "firefox"},
      {"a profile folder profiles.ini does not list is not searched",
       {{profiles, "[Profile0]\nIsRelative=1\nPath=listed\n"}, {kFirefox + "unlisted/gmp-widevinecdm/4.10.0.0/libwidevinecdm.so"}}, {}, nullptr,
       nullptr},
      {"Chrome's component before a newer Firefox plugin, Firefox before /opt",
       {{profiles, twoProfiles}, {kFirefox + "work.profile/gmp-widevinecdm/9.0.0.0/libwidevinecdm.so"}, {kOpt + kLib},
        {kChrome + "4.0.0.0/" + kLib}},
       {}, nullptr, "config/google-chrome/WidevineCdm/4.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"a Firefox plugin before the install folder",
       {{profiles, twoProfiles}, {kFirefox + "work.profile/gmp-widevinecdm/4.0.0.0/libwidevinecdm.so"}, {kOpt + kLib}}, {}, nullptr,
       "home/.mozilla/firefox/work.profile/gmp-widevinecdm/4.0.0.0/libwidevinecdm.so"},

      // The manifest says which CDM interface a module speaks.
      {"a newer module offering only an interface this engine does not load is skipped, with a log line",
       {{kChrome + "4.10.1.0/" + kLib}, {kChrome + "4.10.1.0/manifest.json", manifest("4.10.1.0", "9,10")},
        {kChrome + "5.0.0.0/" + kLib}, {kChrome + "5.0.0.0/manifest.json", manifest("5.0.0.0", "11")}},
       {}, nullptr, "config/google-chrome/WidevineCdm/4.10.1.0/_platform_specific/linux_x64/libwidevinecdm.so", "4.10.1.0", "chrome",
       "Widevine: skipped @ROOT@/config/google-chrome/WidevineCdm/5.0.0.0: it offers CDM interface 11, this engine loads 10"},
      {"a Firefox plugin whose manifest does not read is skipped",
       {{profiles, twoProfiles}, {kFirefox + "work.profile/gmp-widevinecdm/4.0.0.0/libwidevinecdm.so"},
        {kFirefox + "work.profile/gmp-widevinecdm/4.0.0.0/manifest.json", "{not json"}},
       {}, nullptr, nullptr, "", "", "gmp-widevinecdm/4.0.0.0: its manifest.json does not read"},
  };
  for (const Layout& layout : layouts) {
    // Puts the row's name into each failure message; the line numbers are the same for all rows.
    SCOPED_TRACE(layout.name);
    // A new root for each row, so that a library from one row cannot be found in the next.
    testing::TempProfile root;
    for (const File& file : layout.files) {
      // An ofstream does not create missing folders, so the parents come first.
      fs::create_directories((root.root() / file.path).parent_path());
      // The stream is a temporary, flushed and closed at the end of the statement, so the search
      // reads a complete file.
      std::ofstream(root.root() / file.path) << replace_root(file.text, root.root());
    }
    for (const std::string& folder : layout.folders) fs::create_directories(root.root() / folder);
    // The folders are passed in, which keeps browsers installed on the test machine out of the
    // result. The setting starts out absent.
    WidevineSearch search{std::nullopt, root.root() / "config", root.root() / "home", root.root() / "opt"};
    // A row without a setting leaves it absent. That differs from a setting whose path does not
    // exist, which has a row of its own and has to fall back to the browsers' folders.
    if (layout.setting) search.setting = root.root() / layout.setting;
    ::testing::internal::CaptureStderr();
    const auto found = find_widevine_cdm(search);
    // Ends the capture before the checks. The ASSERT below can leave the test, and a capture still
    // running would swallow later output and clash with the next one.
    const std::string log = ::testing::internal::GetCapturedStderr();
    if (layout.expected) {
      // An ASSERT because the lines below dereference the result. It ends the whole test, so the
      // rows after a failing one do not run.
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(found->library, root.root() / layout.expected);
      if (*layout.version) {
        EXPECT_EQ(found->version, layout.version);
      }
      if (*layout.source) {
        EXPECT_EQ(found->source, layout.source);
      }
    } else {
      // The message is built only when the check fails, which is when there is a library to name.
      EXPECT_FALSE(found.has_value()) << found->library;
    }
    // A row that expects no line passes whatever was logged, since an empty text is found at
    // position 0. The whole log is printed on failure.
    EXPECT_NE(log.find(replace_root(layout.log, root.root())), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace fenwa
