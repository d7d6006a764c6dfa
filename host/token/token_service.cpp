#include "host/token/token_service.h"

#include <openssl/crypto.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "host/token/connection_rules.h"
#include "host/token/login_page.h"

namespace fenwa {
namespace {

void send_json(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_header("Cache-Control", "no-store");
  response.set_content(body.dump(), "application/json");
}

bool known_app_key(const std::vector<std::string>& keys, const std::string& sent) {
  bool known = false;
  for (const std::string& key : keys) {
    known |= key.size() == sent.size() && CRYPTO_memcmp(key.data(), sent.data(), key.size()) == 0;
  }
  return known;
}

std::string utc_time(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

TokenService::TokenService(const TokenServiceSettings& settings, Es256Key key, std::ostream& access_log, Clock clock)
    : settings_(settings),
      clock_(clock),
      tokens_(std::move(key), {settings.key_id, settings.team_id, settings.validity_seconds, settings.origins}, clock),
      limiter_(settings.rate_limit_per_minute, clock),
      access_log_(access_log) {
  // The web view calls /api/token from its own origin with a custom header.
  server_.set_default_headers({{"Access-Control-Allow-Origin", "*"}});
  server_.set_payload_max_length(16 * 1024);
  apply_connection_rules(server_);

  server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
    if (refuse_ambiguous_length(request, response)) return httplib::Server::HandlerResponse::Handled;
    if (limiter_.allow(request.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
    response.set_header("Retry-After", std::to_string(limiter_.retry_after()));
    send_json(response, 429, {{"error", "too many requests"}});
    return httplib::Server::HandlerResponse::Handled;
  });

  server_.Options("/api/token", [](const httplib::Request&, httplib::Response& response) {
    response.status = 204;
    response.set_header("Access-Control-Allow-Methods", "GET");
    response.set_header("Access-Control-Allow-Headers", "X-Fenwa-App-Key");
    response.set_header("Access-Control-Max-Age", "600");
  });
  server_.Get("/api/token", [this](const httplib::Request& request, httplib::Response& response) {
    if (!known_app_key(settings_.app_keys, request.get_header_value("X-Fenwa-App-Key"))) {
      send_json(response, 403, {{"error", "unknown application key"}});
      return;
    }
    send_json(response, 200, {{"token", tokens_.token()}});
  });
  add_login_routes(server_, [this] { return tokens_.token(); }, settings_.musickit_script_url);
  server_.Get("/health", [](const httplib::Request&, httplib::Response& response) {
    send_json(response, 200, {{"status", "ok"}});
  });
  server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.body.empty()) send_json(response, response.status, {{"error", response.status == 404 ? "not found" : "bad request"}});
  });
  server_.set_logger([this](const httplib::Request& request, const httplib::Response& response) { log(request, response); });
}

int TokenService::bind() {
  if (settings_.listen_port == 0) {
    const int port = server_.bind_to_any_port(settings_.listen_host);
    if (port < 0) throw std::runtime_error("cannot listen on " + settings_.listen_host);
    return port;
  }
  if (!server_.bind_to_port(settings_.listen_host, settings_.listen_port)) {
    throw std::runtime_error("cannot listen on " + settings_.listen_host + ":" + std::to_string(settings_.listen_port));
  }
  return settings_.listen_port;
}

bool TokenService::run() { return server_.listen_after_bind(); }

void TokenService::stop() { server_.stop(); }

void TokenService::log(const httplib::Request& request, const httplib::Response& response) {
  const nlohmann::json line = {
      {"time", utc_time(clock_())}, {"remote", request.remote_addr}, {"method", request.method},
      {"path", request.path},       {"status", response.status},    {"bytes", response.body.size()},
  };
  std::lock_guard lock(log_mutex_);
  access_log_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

}  // namespace fenwa
