/*
 * Fills a buffer with random bytes from the system's preferred generator, or throws if the
 * generator reports an error.
 */
#include "host/platform/secure_random.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <system_error>

namespace fenwa {

void fill_secure_random(std::span<std::byte> bytes) {
  while (!bytes.empty()) {
    // The call takes a 32-bit length, so larger buffers go in pieces of at most 1 GiB: 2.5 GiB
    // takes three calls.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const NTSTATUS status = BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()), chunk,
                                            BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
    bytes = bytes.subspan(chunk);
  }
}

}  // namespace fenwa
