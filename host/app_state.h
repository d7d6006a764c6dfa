#pragma once
// Application state shared by the commands: settings, the platform seam,
// the asynchronous runtime and the local library store. Lives for the whole process.
#include <memory>
#include <string>
#include <vector>

#include "host/config/settings.h"
#include "host/db/library_store.h"
#include "host/runtime.h"
#include "host/shell/shell.h"

namespace fenwa {

struct AppState {
  Settings settings;
  Shell* shell = nullptr;      // never null while commands run
  Runtime* runtime = nullptr;  // never null while commands run
  // Opened by the start-up step (open_library_store) before any command runs.
  std::unique_ptr<LibraryStore> store{};
  // What the UI is told once, through take_host_notices (main thread only).
  std::vector<std::string> notices{};
};

// What a command knows about its call.
struct CallContext {
  AppState& app;
  std::string caller;  // label of the calling web view; empty for headless calls
};

}  // namespace fenwa
