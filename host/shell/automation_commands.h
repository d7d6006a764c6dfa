#pragma once
// Commands present only when the app is started for WebDriver (--automation):
// they let a test raise a host event and run an async command of a chosen length.
#include "host/command_table.h"

namespace fenwa {

void add_automation_commands(CommandTable& table);

}  // namespace fenwa
