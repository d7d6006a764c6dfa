/*
 * Spells each digest byte as two hex digits, high half first: 0xf3 becomes "f3".
 */
#include "host/platform/sha256.h"

namespace fenwa {

std::string sha256_hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : sha256(text)) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace fenwa
