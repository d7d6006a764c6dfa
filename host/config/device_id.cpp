/*
 * Draws 16 random bytes, overwrites the six bits that mark a version-4 UUID and spells the result
 * in hexadecimal.
 */
#include "host/config/device_id.h"

#include <array>
#include <cstddef>

#include "host/platform/secure_random.h"

namespace fenwa {

std::string new_device_id() {
  std::array<std::byte, 16> bytes{};
  fill_secure_random(bytes);
  // For example, 0xff becomes 0x4f here and 0xbf in byte 8.
  bytes[6] = (bytes[6] & std::byte{0x0f}) | std::byte{0x40};  // version 4
  bytes[8] = (bytes[8] & std::byte{0x3f}) | std::byte{0x80};  // variant 10
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Four dashes and 32 digits fill the reserved 36 characters.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    const auto value = std::to_integer<unsigned>(bytes[i]);
    text += kHex[value >> 4];
    text += kHex[value & 0x0f];
  }
  return text;
}

}  // namespace fenwa
