#pragma once
// The seam without a window: used by `fenwa --invoke` and the core tests.
// Events go nowhere (there is no web view to receive them); posted tasks run
// when the caller drains them, as a main loop would after the current call.
#include <deque>
#include <mutex>
#include <vector>
#include <utility>

#include "host/shell/shell.h"

namespace fenwa {

class HeadlessShell : public Shell {
 public:
  void emit(const std::string& event, const nlohmann::json& payload) override;
  void post_to_main(std::function<void()> task) override;
  bool has_window(const std::string& label) const override;
  void toggle_devtools(const std::string& caller) override;

  // Runs the posted tasks, including those they post.
  void drain();
  // Every event emitted so far, for tests.
  std::vector<std::pair<std::string, nlohmann::json>> emitted() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::pair<std::string, nlohmann::json>> emitted_;
};

}  // namespace fenwa
