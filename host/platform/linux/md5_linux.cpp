/*
 * Computes the 16-byte MD5 digest through OpenSSL, and throws when the algorithm is refused, as
 * under a FIPS setup.
 */
#include "host/platform/md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace fenwa {

std::array<unsigned char, 16> md5(std::string_view text) {
  std::array<unsigned char, 16> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_md5(), nullptr) != 1 || size != digest.size()) {
    throw std::runtime_error("MD5 is not available");
  }
  return digest;
}

}  // namespace fenwa
