#pragma once
#include <stdexcept>

namespace fenwa::scrobble {

// A service refused the user's credentials, or could not be asked; what() is
// the reason, never the credential.
class CredentialCheckError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace fenwa::scrobble
