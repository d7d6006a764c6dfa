#pragma once
// The headless seam with a `main` window, for code that acts only when the
// main window exists.
#include <string>
#include <vector>

#include "host/shell/headless_shell.h"

namespace fenwa::testing {

class WindowedShell : public HeadlessShell {
 public:
  bool has_window(const std::string& label) const override { return label == "main"; }
  bool close(const std::string& label) override {
    closed.push_back(label);
    return true;
  }
  std::vector<std::string> closed;  // labels of the windows asked to close
};

}  // namespace fenwa::testing
