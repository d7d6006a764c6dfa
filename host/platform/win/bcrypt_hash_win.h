#pragma once
// Digests through BCrypt (sha256_win.cpp, md5_win.cpp).
#include <windows.h>
#include <bcrypt.h>

#include <array>
#include <string_view>
#include <system_error>

namespace fenwa::win {

[[noreturn]] inline void fail_bcrypt(NTSTATUS status, const char* what) {
  throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

// The provider of the hash `algorithm` (a BCRYPT_*_ALGORITHM); the caller keeps
// it for the life of the process.
inline BCRYPT_ALG_HANDLE open_hash_provider(LPCWSTR algorithm) {
  BCRYPT_ALG_HANDLE opened = nullptr;
  const NTSTATUS status = BCryptOpenAlgorithmProvider(&opened, algorithm, nullptr, 0);
  if (status < 0) fail_bcrypt(status, "BCryptOpenAlgorithmProvider");
  return opened;
}

// The digest of `text` by `provider`, whose digests are `size` bytes.
template <std::size_t size>
std::array<unsigned char, size> bcrypt_hash(BCRYPT_ALG_HANDLE provider, std::string_view text) {
  std::array<unsigned char, size> digest{};
  const NTSTATUS status = BCryptHash(provider, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                                     static_cast<ULONG>(text.size()), digest.data(), static_cast<ULONG>(digest.size()));
  if (status < 0) fail_bcrypt(status, "BCryptHash");
  return digest;
}

}  // namespace fenwa::win
