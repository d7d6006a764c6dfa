#pragma once
// The application as the windowed start builds it: settings, the runtime,
// the shell components (key-value store, deep links) and one command table
// holding the application's commands and the shell's own.
#include <memory>
#include <string>
#include <vector>

#include "host/app_state.h"
#include "host/command_table.h"
#include "host/platform/credential_protector.h"
#include "host/shell/kv_store.h"
#include "host/shell/shell_commands.h"

namespace fenwa {

struct StartOptions {
  std::vector<std::string> arguments;  // after the program path, without the shell's own switches
  bool automation = false;             // started for WebDriver (tests)
};

class Application {
 public:
  explicit Application(const StartOptions& options);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Connects the platform seam; must happen before the first call.
  void attach(Shell& shell) { state_.shell = &shell; }
  // Carries one call from the web view labelled `caller`.
  void route(const std::string& caller, const std::string& name, const JsonNode& args, Reply reply);

  AppState& state() { return state_; }
  const ShellComponents& components() const { return components_; }

 private:
  Runtime runtime_;
  std::unique_ptr<CredentialProtector> protector_;
  KvStores stores_;
  ShellComponents components_;
  AppState state_;
  CommandTable table_;
};

}  // namespace fenwa
