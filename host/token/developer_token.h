#pragma once
// Developer tokens for the Apple Music web API and MusicKit: JWTs signed with
// ES256 by the developer's MusicKit key, and a cache that signs a new one
// before the current one runs out.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/token/es256_key.h"

namespace fenwa {

// The longest validity Apple accepts (exp - iat), in seconds.
inline constexpr std::int64_t kMaxDeveloperTokenValidity = 15'777'000;

struct DeveloperTokenClaims {
  std::string key_id;   // header "kid"
  std::string team_id;  // claim "iss"
  std::int64_t issued_at = 0;   // "iat", seconds since the epoch
  std::int64_t expires_at = 0;  // "exp"
  std::vector<std::string> origins;  // "origin", left out when empty
};

// Base64url without padding (RFC 7515).
std::string base64url(std::string_view bytes);

// header.claims.signature; throws KeyError when the claims break Apple's
// rules (empty ids, exp not after iat or too far after it).
std::string sign_developer_token(const Es256Key& key, const DeveloperTokenClaims& claims);

// What a signer needs besides the key.
struct DeveloperTokenSettings {
  std::string key_id;
  std::string team_id;
  std::int64_t validity_seconds = kMaxDeveloperTokenValidity;
  std::vector<std::string> origins;
};

// Hands out one token until less than half of its validity is left, then
// signs the next; so every token handed out still has at least half its
// validity ahead. Safe to use from several threads.
class DeveloperTokenCache {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since the epoch

  DeveloperTokenCache(Es256Key key, DeveloperTokenSettings settings, Clock clock = system_seconds);

  std::string token();

  static std::int64_t system_seconds();

 private:
  Es256Key key_;
  DeveloperTokenSettings settings_;
  Clock clock_;
  std::mutex mutex_;
  std::string token_;
  std::int64_t issued_at_ = 0;
  std::int64_t renew_at_ = 0;
};

}  // namespace fenwa
