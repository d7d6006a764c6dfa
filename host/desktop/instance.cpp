#include "host/desktop/instance.h"

namespace fenwa {

bool is_headless_run(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front() == "--invoke";
}

}  // namespace fenwa
