#include "host/command_list.h"

#include "host/commands/host_notices.h"
#include "host/commands/lyrics/command.h"
#include "host/commands/system.h"
#include "host/config/config_commands.h"
#include "host/db/store_commands.h"
#include "host/desktop/taskbar_commands.h"
#include "host/desktop/updater_commands.h"
#ifdef FENWA_WITH_OWN_KEY
#include "host/token/own_key_commands.h"
#endif
#include "host/presence/presence_commands.h"
#include "host/scrobble/scrobble_commands.h"

namespace fenwa {

CommandTable build_command_table() {
  CommandTable table;
  // Each module adds its commands here, in the table's order.
  add_config_commands(table);
  add_store_commands(table);
  add_open_sound_settings_command(table);
  add_lyrics_commands(table);
  add_update_commands(table);
  add_toggle_devtools_command(table);
  add_taskbar_commands(table);
  add_host_notices_command(table);
#ifdef FENWA_WITH_OWN_KEY
  add_own_key_commands(table);  // not in builds without the token signer (Windows)
#endif
  add_scrobble_commands(table);
  add_presence_commands(table);
  return table;
}

}  // namespace fenwa
