/*
 * Answers the token service's HTTP requests. The server asks the limiter about each address,
 * passes the request to route(), which picks the answer, and reports it to log(). One token cache
 * feeds both the token endpoint and the sign-in page. bind() comes before run(), which blocks its
 * caller until stop() is called from another thread.
 */
#include "host/token/token_service.h"

#include <openssl/crypto.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "host/token/login_page.h"

namespace fenwa {
namespace {

void send_json(HttpResponse& response, int status, const nlohmann::json& body) {
  response.status = status;
  // Keeps browsers and proxies from storing an answer that may hold a token.
  response.set_header("Cache-Control", "no-store");
  response.set_content(body.dump(), "application/json");
}

// Compares with each key and does not leave at the first match, so the time taken does not tell
// which key matched. Sizes are checked first because CRYPTO_memcmp reads the same length from both
// sides. An empty list refuses every caller.
bool known_app_key(const std::vector<std::string>& keys, const std::string& sent) {
  bool known = false;
  for (const std::string& key : keys) {
    known |= key.size() == sent.size() && CRYPTO_memcmp(key.data(), sent.data(), key.size()) == 0;
  }
  return known;
}

// 0 gives "1970-01-01T00:00:00Z". gmtime_r fills a local struct, so threads can call this at the
// same time.
std::string utc_time(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

// server_ is the last member, so whatever its callbacks use is built before it and destroyed after
// it.
TokenService::TokenService(const TokenServiceSettings& settings, Es256Key key, std::ostream& access_log, Clock clock)
    : settings_(settings),
      clock_(clock),
      tokens_(std::move(key), {settings.key_id, settings.team_id, settings.validity_seconds, settings.origins}, clock),
      limiter_(settings.rate_limit_per_minute, clock),
      access_log_(access_log),
      server_(
          settings.connections, [this](const HttpRequest& request, HttpResponse& response) { route(request, response); },
          [this](const std::string& address) { return limiter_.allow(address); },
          [this](const HttpRequest& request, const HttpResponse& response) { log(request, response); }) {}

int TokenService::bind() { return server_.bind(settings_.listen_host, settings_.listen_port); }

bool TokenService::run() {
  try {
    server_.start();
  } catch (const std::runtime_error&) {
    return false;
  }
  std::unique_lock lock(run_mutex_);
  // The flag is checked before waiting, so an earlier stop() is not lost. It is never reset: a
  // later run() would end at once too.
  stopped_.wait(lock, [this] { return stop_asked_; });
  server_.stop();
  return true;
}

// Only sets the flag and wakes run(), which shuts the server down on its own thread.
void TokenService::stop() {
  {
    std::lock_guard lock(run_mutex_);
    stop_asked_ = true;
  }
  stopped_.notify_all();
}

void TokenService::route(const HttpRequest& request, HttpResponse& response) {
  // The web view calls /api/token from its own origin with a custom header.
  response.set_header("Access-Control-Allow-Origin", "*");
  // Requests over the limit still come here, so they get a JSON answer with the origin header set
  // above. At clock second 125, Retry-After is 60 - 125 % 60 = 55.
  if (!request.admitted) {
    response.set_header("Retry-After", std::to_string(limiter_.retry_after()));
    send_json(response, 429, {{"error", "too many requests"}});
    return;
  }
  const bool get = request.method == "GET" || request.method == "HEAD";
  // The custom header makes browsers ask with OPTIONS first. That request does not carry the key,
  // so it is answered without one.
  if (request.path == "/api/token" && request.method == "OPTIONS") {
    response.status = 204;
    response.set_header("Access-Control-Allow-Methods", "GET");
    response.set_header("Access-Control-Allow-Headers", "X-Fenwa-App-Key");
    response.set_header("Access-Control-Max-Age", "600");
  } else if (request.path == "/api/token" && get) {
    if (known_app_key(settings_.app_keys, request.header("X-Fenwa-App-Key"))) {
      send_json(response, 200, {{"token", tokens_.token()}});
    } else {
      send_json(response, 403, {{"error", "unknown application key"}});
    }
  } else if (request.path == "/health" && get) {
    send_json(response, 200, {{"status", "ok"}});
  } else if (!serve_login_routes(request, response, [this] { return tokens_.token(); }, settings_.musickit_script_url)) {
    send_json(response, 404, {{"error", "not found"}});
  }
}

void TokenService::log(const HttpRequest& request, const HttpResponse& response) {
  const nlohmann::json line = {
      {"time", utc_time(clock_())}, {"remote", request.remote_addr}, {"method", request.method},
      {"path", request.path},       {"status", response.status},    {"bytes", response.body.size()},
  };
  std::lock_guard lock(log_mutex_);
  // The path comes from the client and may be invalid UTF-8, on which dump() would throw by
  // default; bad bytes are replaced instead. The lock keeps lines of different threads from
  // mixing.
  access_log_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

}  // namespace fenwa
