#pragma once
// The error a platform capability throws when the system refuses it; the
// message is the system's own text (or the capability's, where it says so).
// Callers that answer the UI turn it into their own error.
#include <stdexcept>

namespace fenwa {

class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fenwa
