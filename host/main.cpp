/*
 * Start-up decides what this process is: one command run without a window, an installer hook call
 * that ends at once, or the windowed application. The order of the tests matters, since a command
 * or hook run has to return before previous instances are terminated. The windowed part is built
 * only with FENWA_WITH_SHELL; without it the program prints its usage and returns 2.
 */
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "host/desktop/instance.h"
#include "host/installer_hook.h"
#include "host/invoke.h"
#include "host/platform/command_line.h"

#ifdef FENWA_WITH_SHELL
#include <memory>
#include <optional>

#include "host/application.h"
#include "host/setup.h"
#include "host/platform/paths.h"
#include "host/shell/platform_shell.h"
#include "host/shell/ui_files/embedded_ui.h"
#include "host/shell/window_config.h"

namespace fenwa {
namespace {

[[noreturn]] void fatal(const std::string& text) {
  std::cerr << text << '\n';
  std::_Exit(1);
}

// Builds the application, creates the hidden main window, runs the set-up
// step and then the event loop, which ends the process.
void run_windowed(const std::vector<std::string>& arguments) {
  StartOptions options;
  for (const std::string& argument : arguments) {
    if (argument == "--automation") {
      options.automation = true;  // the shell's own switch, not an argument of the application
    } else {
      options.arguments.push_back(argument);
    }
  }
  try {
    // The window system opens first: without a display nothing else starts.
    std::optional<Application> app;
    // The callback holds a reference to the still empty `app`, so no call may be routed before
    // emplace() below. Declared after `app`, the shell is also destroyed before it.
    std::unique_ptr<PlatformShell> shell = make_platform_shell(
        {Settings::from_environment(), paths::local_data_dir(), options.automation, embedded_ui()},
        [&app](const std::string& caller, const std::string& name, const JsonNode& args, Reply reply) {
          app->route(caller, name, args, std::move(reply));
        });
    app.emplace(options);
    app->attach(*shell);
    const WindowConfig main_window = main_window_config();
    shell->create_window(main_window);
    // An empty text means that the set-up succeeded.
    if (std::string error = run_setup(*app, main_window); !error.empty()) fatal("Failed to setup app: " + error);
    shell->run();
  } catch (const std::exception& error) {
    fatal(std::string("应用启动出错: ") + error.what());
  }
}

}  // namespace
}  // namespace fenwa
#endif

int main(int argc, char** argv) {
  std::vector<std::string> command_line = fenwa::command_line_utf8(argc, argv);
  const std::vector<std::string> arguments(command_line.begin() + 1, command_line.end());
  if (fenwa::is_headless_run(arguments)) {
    // The pointers lead into the strings of `command_line`, which must stay unchanged until
    // run_invoke returns. The program path is counted, as run_invoke expects the command's name at
    // index 2.
    std::vector<char*> utf8_argv;
    for (std::string& argument : command_line) utf8_argv.push_back(argument.data());
    return fenwa::run_invoke(static_cast<int>(utf8_argv.size()), utf8_argv.data());
  }
  if (fenwa::is_installer_hook_call(arguments)) return 0;
  fenwa::terminate_previous_instances();
#ifdef FENWA_WITH_SHELL
  fenwa::run_windowed(arguments);
#elif defined(_WIN32)
  std::cerr << "this Windows build has no window (no WebView2 SDK); usage: fenwa --invoke NAME ['JSON-ARGS']\n";
  return 2;
#else
  std::cerr << "built without the window (FENWA_SHELL=OFF); usage: fenwa --invoke NAME ['JSON-ARGS']\n";
  return 2;
#endif
}
