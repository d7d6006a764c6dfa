/*
 * Builds the command table and the state its commands share, then passes each web view call to
 * that table along with the caller's label.
 */
#include "host/application.h"

#include "host/command_list.h"
#include "host/shell/automation_commands.h"
#include "host/shell/deep_link.h"
#include "host/platform/paths.h"

namespace fenwa {

// Members are built in the order the header declares them: stores_ needs protector_, and
// components_ needs stores_.
Application::Application(const StartOptions& options)
    : protector_(make_user_credential_protector(paths::local_data_dir() / "credential.key", true)),
      stores_(paths::roaming_config_dir(), *protector_),
      components_{stores_, startup_deep_links(options.arguments)},
      state_{Settings::from_environment(), nullptr, &runtime_},
      table_(build_command_table()) {
  add_shell_commands(table_, components_);
  if (options.automation) add_automation_commands(table_);
}

void Application::route(const std::string& caller, const std::string& name, const JsonNode& args, Reply reply) {
  table_.dispatch_parsed(name, args, CallContext{state_, caller}, std::move(reply));
}

}  // namespace fenwa
