#include "host/commands/system.h"

#include <glib.h>
#include <spawn.h>

#include <cstring>

extern char** environ;

namespace fenwa {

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

void add_open_sound_settings_command(CommandTable& table) {
  table.add({"open_sound_settings", Runs::Main, {}, [](const Json&, CallContext&) -> Json {
               start_first_program({{"gnome-control-center", "sound"}, {"pavucontrol"}});
               return nullptr;
             }});
}

void add_toggle_devtools_command(CommandTable& table) {
  table.add({"toggle_devtools", Runs::Main, {}, [](const Json&, CallContext& context) -> Json {
               context.app.shell->toggle_devtools(context.caller);
               return nullptr;
             }});
}

}  // namespace fenwa
