/*
 * Speaks the Last.fm web service in two roles: connecting an account and sending listens.
 * Connecting goes from `request_token` to `authorisation_page`, where the user allows the token,
 * and then to `session_for`, which exchanges it for a session key; failures there are thrown. The
 * `LastFm` service uses that key to send listens and turns failures of the request or the answer
 * into one `Outcome` per listen. Both roles sign their fields with `signed_params` before encoding
 * them with `form_body`.
 */
#include "host/scrobble/lastfm.h"

#include <algorithm>

#include "host/json.h"
#include "host/json_reader.h"
#include "host/platform/md5.h"

namespace fenwa::scrobble::lastfm {
namespace {

constexpr std::size_t kAnswerLimit = 256 * 1024;

// The service's error codes that matter here.
constexpr int kInvalidParameters = 6;
constexpr int kAuthenticationFailed = 4;
constexpr int kInvalidSessionKey = 9;
constexpr int kInvalidApiKey = 10;
constexpr int kInvalidSignature = 13;
constexpr int kTokenNotAuthorised = 14;
constexpr int kSuspendedApiKey = 26;
constexpr int kRateLimitExceeded = 29;
constexpr int kServiceOffline = 11;
constexpr int kTemporaryError = 16;
// ignoredMessage code: the daily scrobble limit.
constexpr int kDailyLimit = 5;

// The fields as an application/x-www-form-urlencoded body.
std::string form_body(const HttpClient::Fields& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Puts the separator before each field but the first, as in "a=1&b=2".
    if (!body.empty()) body += '&';
    body += form_encode(name) + '=' + form_encode(value);
  }
  return body;
}

std::optional<Json> parse(const std::string& body) {
  try {
    Json answer = read_json(body);
    // JSON that is not an object counts as unreadable, so callers can use `find` and `contains`
    // directly.
    if (answer.is_object()) return answer;
  } catch (const JsonReadError&) {
  }
  return std::nullopt;
}

// The service's numbers come as numbers or as digit strings.
int number_in(const Json& value) {
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // At most five digits, so `std::stoi` cannot overflow: "29" gives 29, while "123456", "-1" and
    // "" give -1.
    if (!text.empty() && text.size() < 6 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::stoi(text);
    }
  }
  return -1;
}

std::string message_of(const Json& answer, const std::string& fallback) {
  const auto found = answer.find("message");
  return found != answer.end() && found->is_string() ? found->get<std::string>().substr(0, 300) : fallback;
}

// The outcome of an error answer {"error": code, "message": text}.
Outcome error_outcome(int code, const std::string& message) {
  // Decides what a failure means for the listens: 9 blames the credentials, 29 the rate, 6 the
  // listen itself. A code not listed, including the -1 of an unreadable one, becomes Retry, so an
  // unknown error does not discard listens.
  switch (code) {
    case kInvalidSessionKey:
    case kAuthenticationFailed:
    case kInvalidApiKey:
    case kInvalidSignature:
    case kSuspendedApiKey: return {Verdict::Unauthorised, message};
    case kRateLimitExceeded: return {Verdict::RateLimited, message};
    case kInvalidParameters: return {Verdict::Rejected, message};
    case kServiceOffline:
    case kTemporaryError: return {Verdict::Offline, message};
    default: return {Verdict::Retry, message};
  }
}

// Calls `method` by POST with the signed `params`; the answer's object, or
// the failure as a CredentialCheckError.
Json call_for_auth(HttpClient& http, const std::string& base, const ApiKey& api, const std::string& method,
                   HttpClient::Fields params) {
  params.insert(params.begin(), {"method", method});
  HttpResponse response;
  try {
    response = http.post(base + "/2.0/", form_body(signed_params(std::move(params), api)),
                         {{"Content-Type", "application/x-www-form-urlencoded"}}, kAnswerLimit);
  } catch (const HttpError& error) {
    throw CredentialCheckError(std::string("Last.fm cannot be reached: ") + error.what());
  }
  const std::optional<Json> answer = parse(response.body);
  if (!answer) throw CredentialCheckError("Last.fm answered " + std::to_string(response.status));
  // Looked for whatever the HTTP status is, since the service's own code says more than the status
  // does.
  if (answer->contains("error")) {
    const int code = number_in((*answer)["error"]);
    const std::string message = message_of(*answer, "refused");
    // Has its own type so that a caller can tell a user who has not answered yet from a refusal.
    if (code == kTokenNotAuthorised) throw NotAuthorisedYet("Last.fm: " + message);
    throw CredentialCheckError("Last.fm: " + message);
  }
  return *answer;
}

class LastFm final : public Service {
 public:
  LastFm(std::string base, ApiKey api, std::string session_key)
      : base_(std::move(base)), api_(std::move(api)), session_key_(std::move(session_key)) {}

  std::size_t batch_limit() const override { return kBatchLimit; }

  // Sends the listens as one request, numbering their fields from 0: the second listen gives
  // "artist[1]", "track[1]" and "timestamp[1]". The outcomes come back in the order of `listens`.
  // It does not split the list, so the caller must keep to `batch_limit`.
  std::vector<Outcome> submit(HttpClient& http, const std::vector<Listen>& listens) override {
    HttpClient::Fields params{{"method", "track.scrobble"}};
    for (std::size_t i = 0; i < listens.size(); ++i) {
      const Listen& listen = listens[i];
      // Appended, not "[" + ...: GCC 12 at -O3 reports a false -Wrestrict in that operator+.
      std::string index = "[";
      index += std::to_string(i);
      index += ']';
      params.emplace_back("artist" + index, listen.artist);
      params.emplace_back("track" + index, listen.title);
      params.emplace_back("timestamp" + index, std::to_string(listen.listened_at));
      // An unknown album or length is left out rather than sent empty or as 0.
      if (!listen.album.empty()) params.emplace_back("album" + index, listen.album);
      if (listen.duration > 0) params.emplace_back("duration" + index, std::to_string(listen.duration));
    }
    // Must be added before `post`, because the signature has to cover the session key as well.
    params.emplace_back("sk", session_key_);
    try {
      return outcomes_of(post(http, std::move(params)), listens.size());
    } catch (const HttpError& error) {
      return for_all(listens.size(), {Verdict::Offline, error.what()});
    }
  }

  void now_playing(HttpClient& http, const Listen& listen) override {
    HttpClient::Fields params{{"method", "track.updateNowPlaying"}, {"artist", listen.artist}, {"track", listen.title}};
    if (!listen.album.empty()) params.emplace_back("album", listen.album);
    if (listen.duration > 0) params.emplace_back("duration", std::to_string(listen.duration));
    params.emplace_back("sk", session_key_);
    try {
      // The answer is not examined, so a refused session is noticed only through `submit`.
      post(http, std::move(params));
    } catch (const HttpError&) {
      // Only the moment matters; a later song sends its own.
    }
  }

 private:
  HttpResponse post(HttpClient& http, HttpClient::Fields params) {
    // `base_` must come without a trailing slash.
    return http.post(base_ + "/2.0/", form_body(signed_params(std::move(params), api_)),
                     {{"Content-Type", "application/x-www-form-urlencoded"}}, kAnswerLimit);
  }

  std::string base_;
  ApiKey api_;
  std::string session_key_;
};

}  // namespace

// Joins names and values in sorted order, appends the secret and takes the MD5. With api_key=K,
// method=auth.getToken and the secret S, the text is "api_keyKmethodauth.getTokenS". The values
// must be the plain ones, not yet form-encoded.
std::string signature(const HttpClient::Fields& params, const std::string& secret) {
  HttpClient::Fields sorted;
  for (const auto& param : params) {
    if (param.first != "format" && param.first != "callback") sorted.push_back(param);
  }
  // Byte order, not numeric: "artist[10]" comes before "artist[2]".
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  for (const auto& [name, value] : sorted) text += name + value;
  return md5_hex(text + secret);
}

HttpClient::Fields signed_params(HttpClient::Fields params, const ApiKey& api) {
  // The order matters: the key has to be in the list when it is signed, and the signature cannot
  // cover itself. Fields added after this call would be missing from the signature.
  params.emplace_back("api_key", api.key);
  const std::string sig = signature(params, api.secret);
  params.emplace_back("api_sig", sig);
  params.emplace_back("format", "json");
  return params;
}

// Checks from the most telling sign to the least: an error code in the body, then a 5xx status,
// then an answer that cannot be used. A 403 with error 9 is therefore Unauthorised, while a 503
// with an HTML page is Offline. Whatever happens, it returns `count` outcomes.
std::vector<Outcome> outcomes_of(const HttpResponse& response, std::size_t count) {
  const std::optional<Json> answer = parse(response.body);
  if (answer && answer->contains("error")) {
    return for_all(count, error_outcome(number_in((*answer)["error"]), message_of(*answer, "refused")));
  }
  if (response.status >= 500) return for_all(count, {Verdict::Offline, "the service answered " + std::to_string(response.status)});
  if (!answer) return for_all(count, {Verdict::Retry, "the service answered " + std::to_string(response.status)});
  const auto scrobbles = answer->find("scrobbles");
  if (response.status != 200 || scrobbles == answer->end() || !scrobbles->is_object() || !scrobbles->contains("scrobble")) {
    return for_all(count, {Verdict::Retry, "the service's answer was not understood"});
  }
  // One scrobble comes as an object, more as an array.
  const Json& items = (*scrobbles)["scrobble"];
  const Json list = items.is_array() ? items : Json::array({items});
  // Outcomes are matched to listens by position, so with a different number none can be assigned.
  if (list.size() != count) return for_all(count, {Verdict::Retry, "the service's answer was not understood"});
  std::vector<Outcome> outcomes;
  for (const Json& item : list) {
    const Json* ignored = item.is_object() && item.contains("ignoredMessage") ? &item["ignoredMessage"] : nullptr;
    // No `ignoredMessage`, or one without a code, counts as 0, which is accepted. For two listens
    // with the codes "0" and "5" the result is Accepted and RateLimited.
    const int code = ignored && ignored->is_object() && ignored->contains("code") ? number_in((*ignored)["code"]) : 0;
    if (code == 0) {
      outcomes.push_back({Verdict::Accepted, {}});
      continue;
    }
    // `ignored` is not null here, since a code other than 0 can only come from it.
    std::string text = ignored->contains("#text") && (*ignored)["#text"].is_string()
                           ? (*ignored)["#text"].get<std::string>().substr(0, 300)
                           : std::string();
    if (text.empty()) text = "ignored by the service (code " + std::to_string(code) + ")";
    outcomes.push_back({code == kDailyLimit ? Verdict::RateLimited : Verdict::Rejected, text});
  }
  return outcomes;
}

std::unique_ptr<Service> make_service(std::string base, ApiKey api, std::string session_key) {
  return std::make_unique<LastFm>(std::move(base), std::move(api), std::move(session_key));
}

std::string request_token(HttpClient& http, const std::string& base, const ApiKey& api) {
  const Json answer = call_for_auth(http, base, api, "auth.getToken", {});
  const auto token = answer.find("token");
  // An answer without an error can still lack the token, so it is checked before use.
  if (token == answer.end() || !token->is_string() || token->get<std::string>().empty()) {
    throw CredentialCheckError("Last.fm gave no token");
  }
  return token->get<std::string>();
}

std::string authorisation_page(const std::string& auth_page, const std::string& api_key, const std::string& token) {
  // Meant for the user's browser, so it carries the key and the token but not the secret.
  return with_query(auth_page, {{"api_key", api_key}, {"token", token}});
}

Session session_for(HttpClient& http, const std::string& base, const ApiKey& api, const std::string& token) {
  // The token must be the one the user was shown; until it is allowed, this call throws
  // NotAuthorisedYet.
  const Json answer = call_for_auth(http, base, api, "auth.getSession", {{"token", token}});
  const auto session = answer.find("session");
  if (session == answer.end() || !session->is_object() || !session->contains("key") || !(*session)["key"].is_string() ||
      !session->contains("name") || !(*session)["name"].is_string()) {
    throw CredentialCheckError("Last.fm gave no session");
  }
  return {(*session)["name"].get<std::string>(), (*session)["key"].get<std::string>()};
}

}  // namespace fenwa::scrobble::lastfm
