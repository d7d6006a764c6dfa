#include "host/command_list.h"

#include "host/commands/lyrics/command.h"
#include "host/desktop/taskbar_commands.h"
#include "host/desktop/updater_commands.h"

namespace fenwa {

CommandTable build_command_table() {
  CommandTable table;
  // Each module adds its commands here, in the table's order.
  add_lyrics_commands(table);
  add_update_commands(table);
  add_taskbar_commands(table);
  return table;
}

}  // namespace fenwa
