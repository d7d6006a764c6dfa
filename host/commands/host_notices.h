#pragma once
// Things the host tells the UI once, such as a local cache that had to be
// started anew. Collected in AppState::notices (main thread) and handed over
// by the command take_host_notices, which answers them as an array of names
// and forgets them.
#include "host/command_table.h"

namespace fenwa {

// The local database was not usable: it was set aside and a new, empty one made.
inline constexpr char kLocalCacheResetNotice[] = "local-cache-reset";

// take_host_notices (main).
void add_host_notices_command(CommandTable& table);

}  // namespace fenwa
