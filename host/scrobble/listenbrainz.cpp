/*
 * Turns listens into ListenBrainz request bodies, posts them and maps the answer to one outcome
 * per listen. The service object runs submit_body, the post and outcomes_of in that order; it
 * keeps just the base address and the token and borrows the HTTP client for each call. A transport
 * failure while sending becomes an Offline outcome, whereas the token check reports it as a
 * CredentialCheckError.
 */
#include "host/scrobble/listenbrainz.h"

#include "host/app_info.h"
#include "host/json.h"
#include "host/json_reader.h"

namespace fenwa::scrobble::listenbrainz {
namespace {

constexpr std::size_t kAnswerLimit = 64 * 1024;

// Optional parts are left out rather than sent empty: a length of 0 gives no duration_ms, an empty
// album no release_name. The length is held in seconds, so 215 goes out as 215000.
Json track_metadata(const Listen& listen) {
  Json info = {{"media_player", app_info::kName},
               {"submission_client", app_info::kName},
               {"submission_client_version", app_info::kVersion}};
  if (listen.duration > 0) info["duration_ms"] = listen.duration * 1000;
  Json metadata = {{"artist_name", listen.artist}, {"track_name", listen.title}};
  if (!listen.album.empty()) metadata["release_name"] = listen.album;
  metadata["additional_info"] = std::move(info);
  return metadata;
}

// The "error" text of a refusal, or `fallback`.
std::string error_text(const std::string& body, const std::string& fallback) {
  try {
    // A body that is not JSON, or holds no string under "error", ends at the fallback, so the
    // caller has a reason to show in either case.
    const Json answer = read_json(body);
    if (answer.is_object() && answer.contains("error") && answer["error"].is_string()) {
      return answer["error"].get<std::string>().substr(0, 300);
    }
  } catch (const JsonReadError&) {
  }
  return fallback;
}

HttpClient::Fields headers_for(const std::string& token) {
  return {{"Authorization", "Token " + token}, {"Content-Type", "application/json"}};
}

class ListenBrainz final : public Service {
 public:
  ListenBrainz(std::string base, std::string token) : base_(std::move(base)), token_(std::move(token)) {}

  std::size_t batch_limit() const override { return kBatchLimit; }

  std::vector<Outcome> submit(HttpClient& http, const std::vector<Listen>& listens) override {
    try {
      // The service answers for the request as a whole, so outcomes_of repeats one verdict for
      // each listen sent.
      const HttpResponse response = http.post(base_ + "/1/submit-listens",
                                              submit_body(listens.size() == 1 ? "single" : "import", listens),
                                              headers_for(token_), kAnswerLimit);
      return outcomes_of(response, listens.size());
    } catch (const HttpError& error) {
      return for_all(listens.size(), {Verdict::Offline, error.what()});
    }
  }

  void now_playing(HttpClient& http, const Listen& listen) override {
    try {
      http.post(base_ + "/1/submit-listens", submit_body("playing_now", {listen}), headers_for(token_), kAnswerLimit);
    } catch (const HttpError&) {
      // Only the moment matters; a later song sends its own.
    }
  }

 private:
  std::string base_;
  std::string token_;
};

}  // namespace

std::string submit_body(const std::string& listen_type, const std::vector<Listen>& listens) {
  Json payload = Json::array();
  for (const Listen& listen : listens) {
    Json item;
    // The API wants no listened_at with "playing_now", as such a listen has not finished.
    if (listen_type != "playing_now") item["listened_at"] = listen.listened_at;
    item["track_metadata"] = track_metadata(listen);
    payload.push_back(std::move(item));
  }
  return json_text(Json{{"listen_type", listen_type}, {"payload", std::move(payload)}});
}

std::vector<Outcome> outcomes_of(const HttpResponse& response, std::size_t count) {
  const long status = response.status;
  // Status 200 is not enough by itself: the body must also say "ok". Otherwise the listens are
  // kept for another try instead of being taken as delivered.
  if (status == 200) {
    try {
      const Json answer = read_json(response.body);
      if (answer.is_object() && answer.value("status", "") == "ok") return for_all(count, {Verdict::Accepted, {}});
    } catch (const JsonReadError&) {
    }
    return for_all(count, {Verdict::Retry, "the service's answer was not understood"});
  }
  if (status == 401) return for_all(count, {Verdict::Unauthorised, error_text(response.body, "the token was refused")});
  if (status == 429) return for_all(count, {Verdict::RateLimited, "rate limited"});
  // Of all statuses, 400 alone gives Rejected, the verdict after which the scrobbler sends the
  // listens of a batch one by one.
  if (status == 400) return for_all(count, {Verdict::Rejected, error_text(response.body, "refused as invalid")});
  // A 503 becomes Offline, a 404 Retry.
  return for_all(count, {status >= 500 ? Verdict::Offline : Verdict::Retry, "the service answered " + std::to_string(status)});
}

std::unique_ptr<Service> make_service(std::string base, std::string token) {
  return std::make_unique<ListenBrainz>(std::move(base), std::move(token));
}

std::string validate_token(HttpClient& http, const std::string& base, const std::string& token) {
  HttpResponse response;
  try {
    response = http.get(base + "/1/validate-token", {}, {{"Authorization", "Token " + token}}, kAnswerLimit);
  } catch (const HttpError& error) {
    throw CredentialCheckError(std::string("ListenBrainz cannot be reached: ") + error.what());
  }
  Json answer;
  try {
    // When parsing fails, `answer` stays null, is_object() is false below, and the status alone
    // picks the message.
    answer = read_json(response.body);
  } catch (const JsonReadError&) {
  }
  if (response.status == 200 && answer.is_object() && answer.value("valid", false) && answer.contains("user_name") &&
      answer["user_name"].is_string()) {
    return answer["user_name"].get<std::string>();
  }
  // A 200 that gets here had no true "valid" or no user name, so the token is blamed, as for 400
  // and 401. Other statuses, such as 500, are reported by number so that trouble at the service is
  // not taken for a bad token.
  if (response.status == 200 || response.status == 401 || response.status == 400) {
    throw CredentialCheckError("ListenBrainz does not accept this token");
  }
  throw CredentialCheckError("ListenBrainz answered " + std::to_string(response.status));
}

}  // namespace fenwa::scrobble::listenbrainz
