#pragma once
#include <string>

namespace fenwa {

// A new random version-4 UUID: 36 lower-case hexadecimal characters in groups
// of 8-4-4-4-12, from the system's cryptographic random source.
std::string new_device_id();

}  // namespace fenwa
