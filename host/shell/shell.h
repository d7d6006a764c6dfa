#pragma once
// The platform seam as the rest of the host sees it. Each backend (GTK +
// WebKitGTK on Linux, a headless one for --invoke and tests) implements it;
// nothing above this interface knows which one runs.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace fenwa {

class Shell {
 public:
  virtual ~Shell() = default;

  // Sends a host event to every web view of the application.
  virtual void emit(const std::string& event, const nlohmann::json& payload) = 0;
  // Runs `task` on the main thread's event loop, after whatever runs now.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Whether the window labelled `label` exists.
  virtual bool has_window(const std::string& label) const = 0;
  // Opens or closes the developer tools of the web view `caller` (a web view
  // label). Throws CommandError when the caller is not a window's web view.
  virtual void toggle_devtools(const std::string& caller) = 0;
};

}  // namespace fenwa
