#pragma once
// The operating system's cryptographic random source.
#include <cstddef>
#include <span>

namespace fenwa {

// Fills `bytes` from the system's cryptographic random source. Throws
// std::system_error when the source cannot be read.
void fill_secure_random(std::span<std::byte> bytes);

}  // namespace fenwa
