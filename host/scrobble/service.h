#pragma once
// What a scrobbling service made of the items of one request, and the
// interface the scrobbler sends through (ListenBrainz, Last.fm).
#include <cstddef>
#include <string>
#include <vector>

#include "host/platform/http_client.h"
#include "host/db/scrobble_outbox.h"

namespace fenwa::scrobble {

enum class Verdict {
  Accepted,
  Rejected,      // the service refuses the item: kept with the reason, not sent again
  Retry,         // an answer the service should not give: counted, backs off
  RateLimited,   // not counted, backs off
  Offline,       // no answer (network, deadline) or the service down (5xx): not counted, backs off
  Unauthorised,  // the token or session is no longer valid: items wait for a new connection
};

struct Outcome {
  Verdict verdict = Verdict::Retry;
  std::string reason;  // the service's words, or ours; never a credential
};

class Service {
 public:
  virtual ~Service() = default;
  // The most items one request may carry.
  virtual std::size_t batch_limit() const = 0;
  // Sends `listens` as played; one outcome per listen, in order. Never throws
  // for a failure of the request.
  virtual std::vector<Outcome> submit(HttpClient& http, const std::vector<Listen>& listens) = 0;
  // Tells the service what plays now; its failures change nothing.
  virtual void now_playing(HttpClient& http, const Listen& listen) = 0;
};

// One outcome for every one of `count` items.
inline std::vector<Outcome> for_all(std::size_t count, Outcome outcome) { return std::vector<Outcome>(count, outcome); }

}  // namespace fenwa::scrobble
