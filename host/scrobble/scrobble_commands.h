#pragma once
#include "host/app_state.h"
#include "host/command_table.h"

namespace fenwa {

// Adds `scrobble_status`, `scrobble_connect_listenbrainz`, `scrobble_lastfm_authorise`,
// `scrobble_lastfm_complete`, `scrobble_disconnect` and `scrobble_clear_rejected`.
void add_scrobble_commands(CommandTable& table);

// Starts the scrobbler of the application (set-up, main thread): it follows
// the UI's playback reports and sends what the outbox holds.
void install_scrobbler(AppState& app);

}  // namespace fenwa
