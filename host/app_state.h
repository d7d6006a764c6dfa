#pragma once
// Application state shared by the commands: settings, the platform seam and
// the asynchronous runtime. Lives for the whole process.
#include <string>

#include "host/config/settings.h"
#include "host/runtime.h"
#include "host/shell/shell.h"

namespace fenwa {

struct AppState {
  Settings settings;
  Shell* shell = nullptr;      // never null while commands run
  Runtime* runtime = nullptr;  // never null while commands run
};

// What a command knows about its call.
struct CallContext {
  AppState& app;
  std::string caller;  // label of the calling web view; empty for headless calls
};

}  // namespace fenwa
