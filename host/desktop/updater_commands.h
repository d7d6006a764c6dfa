#pragma once
// The update commands, and the delayed check at start-up that announces a
// newer version to the UI.
#include "host/app_state.h"
#include "host/command_table.h"

namespace fenwa {

// Adds `update_release_page`, `check_for_updates` and `apply_update`.
void add_update_commands(CommandTable& table);

namespace updater {

// Schedules the start-up check on the runtime: after the configured delay,
// emits "update-available" with the version text when a newer version exists.
// Every failure is swallowed. The shell and the runtime must outlive it.
void schedule_startup_update_check(AppState& app);

}  // namespace updater
}  // namespace fenwa
