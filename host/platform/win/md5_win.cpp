#include "host/platform/md5.h"

#include <windows.h>
#include <bcrypt.h>

#include <system_error>

namespace fenwa {

namespace {

[[noreturn]] void fail(NTSTATUS status, const char* what) {
  throw std::system_error(static_cast<int>(status), std::system_category(), what);
}

// The provider, opened once and kept for the life of the process.
BCRYPT_ALG_HANDLE provider() {
  static const BCRYPT_ALG_HANDLE handle = [] {
    BCRYPT_ALG_HANDLE opened = nullptr;
    const NTSTATUS status = BCryptOpenAlgorithmProvider(&opened, BCRYPT_MD5_ALGORITHM, nullptr, 0);
    if (status < 0) fail(status, "BCryptOpenAlgorithmProvider");
    return opened;
  }();
  return handle;
}

}  // namespace

std::array<unsigned char, 16> md5(std::string_view text) {
  std::array<unsigned char, 16> digest{};
  const NTSTATUS status = BCryptHash(provider(), nullptr, 0,
                                     reinterpret_cast<PUCHAR>(const_cast<char*>(text.data())),
                                     static_cast<ULONG>(text.size()), digest.data(), static_cast<ULONG>(digest.size()));
  if (status < 0) fail(status, "BCryptHash");
  return digest;
}

}  // namespace fenwa
