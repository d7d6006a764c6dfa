#include "host/token/developer_token.h"

#include <openssl/evp.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace fenwa {

std::string base64url(std::string_view bytes) {
  // Base64 with the URL alphabet and no padding.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  while (!text.empty() && text.back() == '=') text.pop_back();
  std::replace(text.begin(), text.end(), '+', '-');
  std::replace(text.begin(), text.end(), '/', '_');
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
