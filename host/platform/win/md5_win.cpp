/*
 * Hashes text with MD5 through a system provider that is opened on the first call and reused
 * afterwards.
 */
#include "host/platform/md5.h"

#include "host/platform/win/bcrypt_hash_win.h"

namespace fenwa {

std::array<unsigned char, 16> md5(std::string_view text) {
  static const BCRYPT_ALG_HANDLE provider = win::open_hash_provider(BCRYPT_MD5_ALGORITHM);
  return win::bcrypt_hash<16>(provider, text);
}

}  // namespace fenwa
