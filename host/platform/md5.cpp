/*
 * Spells each digest byte as two hex digits, high half first: 0x0a becomes "0a".
 */
#include "host/platform/md5.h"

namespace fenwa {

std::string md5_hex(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char byte : md5(text)) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace fenwa
