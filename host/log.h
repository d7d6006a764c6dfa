#pragma once
// The host's log: one line on standard error per event worth keeping, never a
// secret or a message's content.
#include <iostream>
#include <string_view>

namespace fenwa {

inline void log_line(std::string_view text) { std::cerr << "fenwa: " << text << '\n'; }

}  // namespace fenwa
