/*
 * Keeps emitted events, posted tasks and window labels in memory under one mutex, so other threads
 * may post or emit while drain runs the tasks in posting order on its caller's thread.
 */
#include "host/shell/headless_shell.h"

#include "host/command_answer.h"
#include "host/shell/window_config.h"

namespace fenwa {

void HeadlessShell::emit(const std::string& event, const nlohmann::json& payload) {
  std::lock_guard lock(mutex_);
  emitted_.emplace_back(event, payload);
}

void HeadlessShell::post_to_main(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void HeadlessShell::create_window(const WindowConfig& config) {
  std::lock_guard lock(mutex_);
  windows_.insert(config.label);
}

bool HeadlessShell::has_window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  return windows_.count(label) != 0;
}

void HeadlessShell::toggle_devtools(const std::string&) {
  throw CommandError("current webview is not a WebviewWindow");
}

void HeadlessShell::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs with the mutex released: a task may itself call post_to_main or emit, which lock the
    // same non-recursive mutex. A task posted here is found by the next pass.
    task();
  }
}

std::vector<std::pair<std::string, nlohmann::json>> HeadlessShell::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

}  // namespace fenwa
