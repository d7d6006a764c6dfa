/*
 * Computes the 32-byte SHA-256 digest of the text's bytes with OpenSSL's one-shot call, and throws
 * when that call fails.
 */
#include "host/platform/sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace fenwa {

std::array<unsigned char, 32> sha256(std::string_view text) {
  std::array<unsigned char, 32> digest{};
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size()) {
    throw std::runtime_error("SHA-256 failed");
  }
  return digest;
}

}  // namespace fenwa
