#include "host/platform/sound_settings.h"

#include <glib.h>
#include <spawn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "host/platform/platform_error.h"

extern char** environ;

namespace fenwa {
namespace {

using Commands = std::vector<std::vector<std::string>>;

const Commands kGnome{{"gnome-control-center", "sound"}};
const Commands kKde{{"systemsettings", "kcm_pulseaudio"}, {"kcmshell6", "kcm_pulseaudio"},
                    {"kcmshell5", "kcm_pulseaudio"}};
const Commands kXfce{{"xfce4-settings-manager", "--dialog", "pulseaudio-settings"}};

// The desktops' own panels, the one of the running desktop (XDG_CURRENT_DESKTOP)
// first, then the mixer that works on any desktop.
Commands sound_panels() {
  const char* desktop_env = std::getenv("XDG_CURRENT_DESKTOP");
  const std::string_view desktop = desktop_env ? desktop_env : "";
  Commands order;
  auto add = [&order](const Commands& commands) { order.insert(order.end(), commands.begin(), commands.end()); };
  if (desktop.find("KDE") != std::string_view::npos) {
    add(kKde);
  } else if (desktop.find("XFCE") != std::string_view::npos) {
    add(kXfce);
  } else {
    add(kGnome);  // GNOME and its relatives (Unity, Budgie, Pantheon) share its panel
  }
  for (const Commands* panel : {&kGnome, &kKde, &kXfce}) {
    if (order.front() != panel->front()) add(*panel);
  }
  order.push_back({"pavucontrol"});
  return order;
}

// Starts the first program of `candidates` (each a program and its arguments,
// looked up on PATH, never through a shell) that can be started, without
// waiting for it. False when none exists; PlatformError with the system's text
// when one exists but cannot be started.
bool start_first_program(const Commands& candidates) {
  for (const auto& command : candidates) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error == 0) {
      // Reaped by the main loop when it ends; nobody waits for it.
      g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
      return true;
    }
    if (error != ENOENT) throw PlatformError(std::strerror(error));
  }
  return false;
}

}  // namespace

void open_sound_settings() {
  if (!start_first_program(sound_panels())) throw PlatformError(kNoSoundSettingsText);
}

}  // namespace fenwa
