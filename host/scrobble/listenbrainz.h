#pragma once
// The ListenBrainz API: listens sent with the user's token
// (`POST /1/submit-listens`, "Authorization: Token ..."), the token checked
// with `GET /1/validate-token`.
#include <memory>
#include <string>

#include "host/scrobble/credential_check.h"
#include "host/scrobble/service.h"

namespace fenwa::scrobble::listenbrainz {

// The service's MAX_LISTENS_PER_REQUEST.
inline constexpr std::size_t kBatchLimit = 1000;

// The request body of `listens` of `listen_type` ("import", "single", "playing_now").
std::string submit_body(const std::string& listen_type, const std::vector<Listen>& listens);
// What an answer to submit-listens means for each of `count` items.
std::vector<Outcome> outcomes_of(const HttpResponse& response, std::size_t count);

std::unique_ptr<Service> make_service(std::string base, std::string token);

// The user name the token belongs to. Throws CredentialCheckError with the
// reason when the service refuses it or cannot be asked.
std::string validate_token(HttpClient& http, const std::string& base, const std::string& token);

}  // namespace fenwa::scrobble::listenbrainz
