#pragma once
// MD5 through the platform's cryptographic library, for the one peer that
// signs its requests with it (the Last.fm API); never for anything secret.
#include <array>
#include <string>
#include <string_view>

namespace fenwa {

// The digest of `text`. One implementation per platform (Linux: OpenSSL,
// Windows: BCrypt).
std::array<unsigned char, 16> md5(std::string_view text);

// The digest of `text` as 32 lowercase hex digits.
std::string md5_hex(std::string_view text);

}  // namespace fenwa
