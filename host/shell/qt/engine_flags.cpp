#include "host/shell/qt/engine_flags.h"

#include <cstdlib>

namespace fenwa {

bool passes_as_engine_flag(const std::filesystem::path& path) {
  return path.string().find_first_of(" \t\n") == std::string::npos;
}

std::string engine_flags(const EngineOptions& options, const std::string& user_flags) {
  // The host publishes its own media controls (MPRIS); Chromium's media
  // session service would show the desktop a second Fenwa player.
  std::string flags = user_flags.empty() ? "" : user_flags + " ";
  flags += "--disable-features=MediaSessionService,HardwareMediaKeyHandling";
  if (!options.gpu) flags += " --disable-gpu --disable-gpu-compositing";
  if (options.widevine && passes_as_engine_flag(*options.widevine)) {
    flags += " --widevine-path=" + options.widevine->string();
  }
  return flags;
}

void set_engine_environment(const EngineOptions& options) {
  const char* user_flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", engine_flags(options, user_flags ? user_flags : "").c_str(), 1);
  if (options.as_root) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  } else {
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");  // never off for a user
  }
  // The view's own drawing (Qt Quick) follows: its software renderer instead of OpenGL.
  if (!options.gpu) setenv("QT_QUICK_BACKEND", "software", 1);
  if (options.automation_port) {
    setenv("QTWEBENGINE_REMOTE_DEBUGGING", ("127.0.0.1:" + std::to_string(*options.automation_port)).c_str(), 1);
  } else {
    unsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  }
}

}  // namespace fenwa
