#pragma once
// The factory of the window backend this build links (one per backend folder,
// host/shell/<backend>/): the only way the start-up reaches a window system.
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "host/command_answer.h"
#include "host/config/settings.h"
#include "host/json_document.h"
#include "host/platform/url_opener.h"
#include "host/shell/embedded_files.h"
#include "host/shell/shell.h"

namespace fenwa {

struct ShellOptions {
  Settings settings;                    // the services the page may reach; handed to the page
  std::filesystem::path data_dir;       // web view data: storage, caches
  bool automation = false;              // allow WebDriver to drive the main window
  std::span<const EmbeddedFile> ui_files;  // what the app's origin serves (ui_files/embedded_ui.h)
  // Where an address the navigation policy sends outside goes.
  std::function<void(const std::string& url)> open_outside = [](const std::string& url) {
    open_with_default_handler(url);
  };
};

// Routes one call from the web view labelled `caller`.
using CallRouter = std::function<void(const std::string& caller, const std::string& name,
                                      const JsonNode& args, Reply reply)>;

// Opens the window system and makes the backend's shell, without windows yet.
// Throws std::runtime_error when the window system cannot be opened (no display).
std::unique_ptr<PlatformShell> make_platform_shell(ShellOptions options, CallRouter router);

}  // namespace fenwa
