// The sound settings opener: the running desktop's panel first, then the
// others, then pavucontrol; a clear text when none is installed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "host/platform/platform_error.h"
#include "host/platform/sound_settings.h"
#include "host/tests/session_bus.h"

namespace fenwa {
namespace {

namespace fs = std::filesystem;

// A PATH holding only `programs`, each a script that writes its name and
// arguments to `started`.
struct FakePath {
  fs::path folder;
  fs::path started;
  explicit FakePath(std::initializer_list<const char*> programs) {
    char pattern[] = "/tmp/fenwa-sound-XXXXXX";
    folder = mkdtemp(pattern);
    started = folder / "started";
    for (const char* program : programs) {
      const fs::path script = folder / program;
      std::ofstream(script) << "#!/bin/sh\necho \"$0 $*\" > '" << started.string() << "'\n";
      fs::permissions(script, fs::perms::owner_all);
    }
  }
  ~FakePath() { fs::remove_all(folder); }
  // The shell creates the file before echo writes into it: wait for the whole line.
  std::string started_text() const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    while (std::chrono::steady_clock::now() < give_up) {
      std::ifstream file(started);
      text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      if (!text.empty() && text.back() == '\n') break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string line = text.substr(0, text.find('\n'));
    return line.substr(line.rfind('/') + 1);
  }
};

TEST(SoundSettings, OpensTheRunningDesktopsPanelFirstThenAnyOther) {
  struct Case {
    const char* desktop;
    std::initializer_list<const char*> installed;
    const char* started;
  };
  const Case cases[] = {
      {"GNOME", {"gnome-control-center", "systemsettings", "pavucontrol"}, "gnome-control-center sound"},
      {"KDE", {"gnome-control-center", "systemsettings", "pavucontrol"}, "systemsettings kcm_pulseaudio"},
      {"XFCE", {"xfce4-settings-manager", "pavucontrol"}, "xfce4-settings-manager --dialog pulseaudio-settings"},
      {"KDE", {"gnome-control-center"}, "gnome-control-center sound"},
      {"sway", {"pavucontrol"}, "pavucontrol "},
  };
  for (const Case& c : cases) {
    FakePath path(c.installed);
    testing::ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
    testing::ScopedEnv only("PATH", path.folder.c_str());
    open_sound_settings();
    EXPECT_EQ(path.started_text(), c.started) << c.desktop;
  }
}

TEST(SoundSettings, AnswersAClearTextWhenNoneIsInstalled) {
  FakePath path({});
  testing::ScopedEnv only("PATH", path.folder.c_str());
  try {
    open_sound_settings();
    FAIL() << "nothing to open";
  } catch (const PlatformError& error) {
    EXPECT_STREQ(error.what(), kNoSoundSettingsText);
  }
}

}  // namespace
}  // namespace fenwa
