#pragma once
// MD5 through the platform's cryptographic library, for the one peer that
// signs its requests with it (the Last.fm API); never for anything secret.
#include <string>
#include <string_view>

namespace fenwa {

// The digest of `text` as 32 lowercase hex digits. Linux: OpenSSL.
std::string md5_hex(std::string_view text);

}  // namespace fenwa
