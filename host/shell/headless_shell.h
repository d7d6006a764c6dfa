#pragma once
// The seam without a window: used by `fenwa --invoke` and the core tests.
// Events go nowhere (there is no web view to receive them); posted tasks run
// when the caller drains them, as a main loop would after the current call.
// Windows are only recorded: has_window answers for them, and every other
// window call answers "no such window".
#include <deque>
#include <mutex>
#include <set>
#include <vector>
#include <utility>

#include "host/shell/shell.h"

namespace fenwa {

class HeadlessShell : public Shell {
 public:
  void create_window(const WindowConfig& config) override;
  void emit(const std::string& event, const nlohmann::json& payload) override;
  void post_to_main(std::function<void()> task) override;
  bool has_window(const std::string& label) const override;
  void toggle_devtools(const std::string& caller) override;

  std::optional<bool> is_minimized(const std::string&) const override { return std::nullopt; }
  std::optional<bool> is_maximized(const std::string&) const override { return std::nullopt; }
  std::optional<WindowSize> inner_size(const std::string&) const override { return std::nullopt; }
  std::optional<WindowPosition> outer_position(const std::string&) const override { return std::nullopt; }
  bool set_size(const std::string&, WindowSize) override { return false; }
  bool set_position(const std::string&, WindowPosition) override { return false; }
  bool show(const std::string&) override { return false; }
  bool hide(const std::string&) override { return false; }
  bool minimize(const std::string&) override { return false; }
  bool toggle_maximize(const std::string&) override { return false; }
  bool close(const std::string&) override { return false; }
  bool start_drag(const std::string&) override { return false; }
  void on_window_event(const std::string&, std::function<void(WindowEvent)>) override {}
  void message(const std::string&) override {}

  // Runs the posted tasks, including those they post.
  void drain();
  // Every event emitted so far, for tests.
  std::vector<std::pair<std::string, nlohmann::json>> emitted() const;

 private:
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::set<std::string> windows_;
  std::vector<std::pair<std::string, nlohmann::json>> emitted_;
};

}  // namespace fenwa
