#pragma once
// The Last.fm API (version 2.0): every call signed with the user's own API
// secret (`api_sig`: MD5 of the parameters sorted by name, each name followed
// by its value, then the secret), scrobbles with the session key of the
// user's web authorisation.
#include <memory>
#include <string>

#include "host/scrobble/credential_check.h"
#include "host/scrobble/service.h"

namespace fenwa::scrobble::lastfm {

// The service's limit of scrobbles per track.scrobble call.
inline constexpr std::size_t kBatchLimit = 50;

struct ApiKey {
  std::string key;
  std::string secret;
};

// `params` with `api_key`, `api_sig` and `format=json` added.
HttpClient::Fields signed_params(HttpClient::Fields params, const ApiKey& api);
// The signature of `params` (`format` and `callback` left out).
std::string signature(const HttpClient::Fields& params, const std::string& secret);

// What an answer to track.scrobble means for each of `count` items.
std::vector<Outcome> outcomes_of(const HttpResponse& response, std::size_t count);

std::unique_ptr<Service> make_service(std::string base, ApiKey api, std::string session_key);

// auth.getToken: a request token for the user to authorise in the browser.
std::string request_token(HttpClient& http, const std::string& base, const ApiKey& api);
// The page where the user authorises `token` for the key.
std::string authorisation_page(const std::string& auth_page, const std::string& api_key, const std::string& token);

struct Session {
  std::string user;
  std::string key;
};
// auth.getSession once the user authorised `token`. Throws
// CredentialCheckError (NotAuthorisedYet while the user has not answered).
class NotAuthorisedYet : public CredentialCheckError {
 public:
  using CredentialCheckError::CredentialCheckError;
};
Session session_for(HttpClient& http, const std::string& base, const ApiKey& api, const std::string& token);

}  // namespace fenwa::scrobble::lastfm
