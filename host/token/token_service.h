#pragma once
// fenwa-token-service's HTTP side: GET /api/token (the cached developer token,
// for clients that send a known "X-Fenwa-App-Key"), GET /login?lang= (the
// sign-in page) and its script, GET /health. Every connection (each carries
// one request) counts against the per-address limit, and every request
// leaves one JSON access-log line (no query strings, headers or bodies, so
// no token ever reaches the log). Stateless: copies with the same key and
// settings behind a load balancer answer alike.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>

#include "host/token/developer_token.h"
#include "host/token/http_server.h"
#include "host/token/request_limiter.h"
#include "host/token/token_service_settings.h"

namespace fenwa {

class TokenService {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since the epoch

  TokenService(const TokenServiceSettings& settings, Es256Key key, std::ostream& access_log,
               Clock clock = DeveloperTokenCache::system_seconds);

  // Binds the configured address; answers the port (a free one for port 0).
  // Throws std::runtime_error when the address cannot be bound.
  int bind();
  // Serves until stop() (also when stop() came first, then at once); false when serving failed.
  bool run();
  // Ends run() from any thread; the request being answered finishes first.
  void stop();
  bool is_running() const { return server_.running(); }

 private:
  void route(const HttpRequest& request, HttpResponse& response);
  void log(const HttpRequest& request, const HttpResponse& response);

  TokenServiceSettings settings_;
  Clock clock_;
  DeveloperTokenCache tokens_;
  RequestLimiter limiter_;
  std::ostream& access_log_;
  std::mutex log_mutex_;
  std::mutex run_mutex_;
  std::condition_variable stopped_;
  bool stop_asked_ = false;
  HttpServer server_;
};

}  // namespace fenwa
