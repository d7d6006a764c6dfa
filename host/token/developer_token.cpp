#include "host/token/developer_token.h"

#include <nlohmann/json.hpp>

namespace fenwa {

std::string base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    text += kAlphabet[n >> 18 & 63];
    text += kAlphabet[n >> 12 & 63];
    text += kAlphabet[n >> 6 & 63];
    text += kAlphabet[n & 63];
  }
  if (i + 1 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    text += kAlphabet[n >> 18 & 63];
    text += kAlphabet[n >> 12 & 63];
  } else if (i + 2 == bytes.size()) {
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[n >> 18 & 63];
    text += kAlphabet[n >> 12 & 63];
    text += kAlphabet[n >> 6 & 63];
  }
  return text;
}

std::string sign_developer_token(const Es256Key& key, const DeveloperTokenClaims& claims) {
  if (claims.key_id.empty()) throw KeyError("the key id is missing");
  if (claims.team_id.empty()) throw KeyError("the team id is missing");
  const std::int64_t validity = claims.expires_at - claims.issued_at;
  if (validity <= 0 || validity > kMaxDeveloperTokenValidity) {
    throw KeyError("a developer token is valid for 1 to " + std::to_string(kMaxDeveloperTokenValidity) + " seconds");
  }
  const nlohmann::json header = {{"alg", "ES256"}, {"kid", claims.key_id}, {"typ", "JWT"}};
  nlohmann::json body = {{"iss", claims.team_id}, {"iat", claims.issued_at}, {"exp", claims.expires_at}};
  if (!claims.origins.empty()) body["origin"] = claims.origins;
  const std::string signing_input = base64url(header.dump()) + "." + base64url(body.dump());
  return signing_input + "." + base64url(key.sign(signing_input));
}

DeveloperTokenCache::DeveloperTokenCache(Es256Key key, DeveloperTokenSettings settings, Clock clock)
    : key_(std::move(key)), settings_(std::move(settings)), clock_(std::move(clock)) {}

std::int64_t DeveloperTokenCache::system_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string DeveloperTokenCache::token() {
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_();
  // A clock set back before the token's issue would hand out a token from the future.
  if (token_.empty() || now >= renew_at_ || now < issued_at_) {
    DeveloperTokenClaims claims{settings_.key_id, settings_.team_id, now, now + settings_.validity_seconds, settings_.origins};
    token_ = sign_developer_token(key_, claims);
    issued_at_ = now;
    renew_at_ = now + settings_.validity_seconds / 2;
  }
  return token_;
}

}  // namespace fenwa
