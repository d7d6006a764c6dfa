#pragma once
// The commands for signing in with the user's own MusicKit key:
// musickit_key_get, musickit_key_set, musickit_key_clear,
// musickit_developer_token, musickit_login_open, musickit_login_close.
#include "host/command_table.h"

namespace fenwa {

void add_own_key_commands(CommandTable& table);

}  // namespace fenwa
