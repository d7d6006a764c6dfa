/*
 * Checks the switch string built for the web engine from a GPU setting, an optional Widevine path
 * and the user's own switches.
 */
#include "host/shell/qt/engine_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace fenwa {
namespace {

struct FlagsCase {
  const char* name;
  bool gpu;
  const char* widevine;  // nullptr: none found
  const char* user_flags;
  const char* expected;
};

TEST(EngineFlags, SwitchesForTheEngine) {
  // The order is part of what is compared: the user's switches, then the disabled features, then
  // the GPU or Widevine switches. With nothing from the user, the string must not begin with a
  // space.
  const FlagsCase cases[] = {
      {"defaults", true, nullptr, "", "--disable-features=MediaSessionService,HardwareMediaKeyHandling"},
      {"the user's switches come first", true, nullptr, "--lang=de",
       "--lang=de --disable-features=MediaSessionService,HardwareMediaKeyHandling"},
      {"without a GPU: software drawing and compositing", false, nullptr, "",
       "--disable-features=MediaSessionService,HardwareMediaKeyHandling --disable-gpu --disable-gpu-compositing"},
      {"the Widevine module found", true, "/home/u/.config/google-chrome/WidevineCdm/4.10.0.0/libwidevinecdm.so", "",
       "--disable-features=MediaSessionService,HardwareMediaKeyHandling "
       "--widevine-path=/home/u/.config/google-chrome/WidevineCdm/4.10.0.0/libwidevinecdm.so"},
      {"a Widevine path with a space would split: left out", true, "/home/u/My Files/libwidevinecdm.so", "",
       "--disable-features=MediaSessionService,HardwareMediaKeyHandling"},
  };
  for (const auto& c : cases) {
    EngineOptions options;
    options.gpu = c.gpu;
    // A null entry leaves the option at its default, which stands for no module found.
    if (c.widevine) options.widevine = c.widevine;
    // The row's name is printed on failure, since all rows share this line.
    EXPECT_EQ(engine_flags(options, c.user_flags), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace fenwa
