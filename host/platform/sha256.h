#pragma once
// SHA-256 through the platform's cryptographic library.
#include <array>
#include <string>
#include <string_view>

namespace fenwa {

// The digest of `text`. One implementation per platform.
std::array<unsigned char, 32> sha256(std::string_view text);

// The digest of `text` as 64 lowercase hex digits.
std::string sha256_hex(std::string_view text);

}  // namespace fenwa
