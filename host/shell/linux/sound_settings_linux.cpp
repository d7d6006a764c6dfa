#include "host/shell/sound_settings.h"

#include <glib.h>
#include <spawn.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/command_table.h"

extern char** environ;

namespace fenwa {
namespace {

// Starts the first program of `candidates` (each a program and its arguments,
// looked up on PATH, never through a shell) that can be started, without
// waiting for it. Throws CommandError with the system's error text of the last
// attempt when none can.
void start_first_program(const std::vector<std::vector<std::string>>& candidates) {
  int error = ENOENT;
  for (const auto& command : candidates) {
    std::vector<char*> argv;
    for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error == 0) {
      // Reaped by the main loop when it ends; nobody waits for it.
      g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
      return;
    }
  }
  throw CommandError(std::strerror(error));
}

}  // namespace

void open_sound_settings() { start_first_program({{"gnome-control-center", "sound"}, {"pavucontrol"}}); }

}  // namespace fenwa
