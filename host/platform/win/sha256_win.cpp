#include "host/platform/sha256.h"

#include "host/platform/win/bcrypt_hash_win.h"

namespace fenwa {

std::array<unsigned char, 32> sha256(std::string_view text) {
  static const BCRYPT_ALG_HANDLE provider = win::open_hash_provider(BCRYPT_SHA256_ALGORITHM);
  return win::bcrypt_hash<32>(provider, text);
}

}  // namespace fenwa
