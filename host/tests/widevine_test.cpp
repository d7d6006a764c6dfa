/*
 * Runs find_widevine_cdm over small folder trees made of stub files and compares the path it
 * returns. Each table row names the files and empty folders to create, an optional setting and the
 * expected result. The loop builds the tree in a temporary home, points the search at it and
 * checks either the exact path or that nothing was found.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/shell/widevine.h"
#include "host/tests/temp_profile.h"

namespace fenwa {
namespace {
namespace fs = std::filesystem;

// The library's place below a version folder, or directly below a CDM folder as in the /opt rows
// and the "own" setting.
const std::string kLib = "_platform_specific/linux_x64/libwidevinecdm.so";

struct Layout {
  const char* name;
  std::vector<std::string> files;    // stub files under the temporary home
  std::vector<std::string> folders;  // empty folders
  const char* setting;               // relative to the home, or nullptr
  const char* expected;              // relative to the home, or nullptr for none
};

TEST(Widevine, LookupOverFolderLayouts) {
  const std::string chrome = "config/google-chrome/WidevineCdm/";
  const std::string chromium = "config/chromium/WidevineCdm/";
  const std::string opt = "opt/google/chrome/WidevineCdm/";
  const Layout layouts[] = {
      {"nothing installed", {}, {}, nullptr, nullptr},
      {"one Chrome component", {chrome + "4.10.2710.0/" + kLib}, {}, nullptr, "config/google-chrome/WidevineCdm/4.10.2710.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"newest version wins by number, not by text",
       {chrome + "4.9.0.0/" + kLib, chrome + "4.10.0.0/" + kLib}, {}, nullptr,
       "config/google-chrome/WidevineCdm/4.10.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"newest across Chrome and Chromium",
       {chrome + "4.10.1.0/" + kLib, chromium + "4.10.2.0/" + kLib}, {}, nullptr,
       "config/chromium/WidevineCdm/4.10.2.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"a newer folder without the library is skipped",
       {chrome + "4.10.1.0/" + kLib, chrome + "4.11.0.0/manifest.json"}, {chrome + "4.12.0.0"}, nullptr,
       "config/google-chrome/WidevineCdm/4.10.1.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"a folder that is no version is skipped",
       {chrome + "latest/" + kLib, chrome + "1.0.0.0/" + kLib}, {}, nullptr,
       "config/google-chrome/WidevineCdm/1.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"the install folder under /opt last", {opt + kLib}, {}, nullptr,
       "opt/google/chrome/WidevineCdm/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"a component before the install folder", {opt + kLib, chromium + "4.0.0.0/" + kLib}, {}, nullptr,
       "config/chromium/WidevineCdm/4.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"the setting overrides, as the library", {chrome + "9.0.0.0/" + kLib, "own/libwidevinecdm.so"}, {},
       "own/libwidevinecdm.so", "own/libwidevinecdm.so"},
      {"the setting overrides, as a CDM folder", {chrome + "9.0.0.0/" + kLib, "own/" + kLib}, {}, "own",
       "own/_platform_specific/linux_x64/libwidevinecdm.so"},
      {"a setting pointing at nothing falls back", {chrome + "9.0.0.0/" + kLib}, {}, "missing/libwidevinecdm.so",
       "config/google-chrome/WidevineCdm/9.0.0.0/_platform_specific/linux_x64/libwidevinecdm.so"},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.name);
    testing::TempProfile home;
    for (const std::string& file : layout.files) {
      fs::create_directories((home.root() / file).parent_path());
      // An ofstream creates no folders, hence the line above. The unnamed stream closes at the end
      // of the statement, so the file is complete before the search.
      std::ofstream(home.root() / file) << "stub";
    }
    for (const std::string& folder : layout.folders) fs::create_directories(home.root() / folder);
    // Both roots lie inside the temporary home, so a browser installed on the test machine does
    // not affect the result. The setting stays nullopt unless the row gives one.
    WidevineSearch search{std::nullopt, home.root() / "config", home.root() / "opt"};
    if (layout.setting) search.setting = home.root() / layout.setting;
    const auto found = find_widevine_cdm(search);
    if (layout.expected) {
      // Stops before an empty optional is dereferenced. This also ends the test, so later rows do
      // not run.
      ASSERT_TRUE(found.has_value());
      EXPECT_EQ(*found, home.root() / layout.expected);
    } else {
      EXPECT_FALSE(found.has_value());
    }
  }
}

}  // namespace
}  // namespace fenwa
