/*
 * Fills the whole span from the kernel's generator, looping because getrandom may deliver fewer
 * bytes than asked or be interrupted; other errors throw.
 */
#include "host/platform/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace fenwa {

void fill_secure_random(std::span<std::byte> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace fenwa
