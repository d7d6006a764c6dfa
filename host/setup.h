#pragma once
// The set-up step: runs once on the main thread after the main window and its
// web view exist, before the event loop delivers anything else.
#include <string>

#include "host/application.h"
#include "host/shell/window_config.h"

namespace fenwa {

// Answers the error text that aborts start-up, or an empty string.
std::string run_setup(Application& app, const WindowConfig& main_window);

}  // namespace fenwa
