#pragma once
// What the host tells Qt WebEngine at start, through the environment variables
// it reads (QTWEBENGINE_CHROMIUM_FLAGS, QTWEBENGINE_DISABLE_SANDBOX,
// QTWEBENGINE_REMOTE_DEBUGGING, QT_QUICK_BACKEND).
#include <filesystem>
#include <optional>
#include <string>

namespace fenwa {

struct EngineOptions {
  bool as_root = false;  // Chromium's sandbox cannot run as root: only then is it off
  // Without a GPU (render_device.h) the page is drawn and composited in
  // software: OpenGL there would be the software rasteriser, which costs more.
  bool gpu = true;
  std::optional<std::filesystem::path> widevine;  // the Widevine module found, if any
  std::optional<int> automation_port;  // remote debugging on 127.0.0.1, for the test drivers
};

// The engine splits its switches at white space, so a path with any cannot be one.
bool passes_as_engine_flag(const std::filesystem::path& path);

// Chromium's switches, space-separated, after any the user set (`user_flags`).
// A Widevine path that does not pass as a switch is left out (it is then not used).
std::string engine_flags(const EngineOptions& options, const std::string& user_flags);

// Sets the engine's environment variables; before the QApplication exists.
void set_engine_environment(const EngineOptions& options);

}  // namespace fenwa
