#pragma once
// The seam to the installer and update framework: what the host asks of it.
// Every call blocks and belongs on the runtime's pool for blocking work; a
// failure is thrown as an exception whose message is the framework's own
// description of it.
#include <memory>
#include <optional>
#include <string>

namespace fenwa::updater {

class UpdateManager {
 public:
  virtual ~UpdateManager() = default;
  // Reads the feed: the version text of the newest full package newer than the
  // installed version, or nothing (no update, or an empty feed).
  virtual std::optional<std::string> check() = 0;
  // Fetches the update the last check found into the framework's packages
  // folder, checking sizes and checksums.
  virtual void download() = 0;
  // Starts the framework's agent on the downloaded package and ends this
  // process with code 0; returns only by throwing when the agent cannot start.
  [[noreturn]] virtual void apply_and_restart() = 0;
};

// Creates an update manager for this installation, with an HTTP source at
// `feed_base`. Answers nullptr when the program does not run from an
// installation made by the framework (for example a development build).
std::unique_ptr<UpdateManager> create_update_manager(const std::string& feed_base);

}  // namespace fenwa::updater
