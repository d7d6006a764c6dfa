#include "host/token/login_server.h"

#include <httplib.h>

#include <stdexcept>

#include "host/token/connection_rules.h"
#include "host/token/login_page.h"

namespace fenwa {

LoginServer::LoginServer(std::chrono::milliseconds lifetime) : lifetime_(lifetime) {}

LoginServer::~LoginServer() { stop(); }

std::string LoginServer::start(const std::string& developer_token, const std::string& musickit_script_url,
                               const std::string& language) {
  stop();
  auto server = std::make_unique<httplib::Server>();
  const int port = server->bind_to_any_port("127.0.0.1");
  if (port < 0) throw std::runtime_error("cannot listen on 127.0.0.1");
  const std::string host = "127.0.0.1:" + std::to_string(port);

  apply_connection_rules(*server);
  // A page of another site that points a name of its own at 127.0.0.1 sends its own Host: refused.
  server->set_pre_routing_handler([host](const httplib::Request& request, httplib::Response& response) {
    if (refuse_ambiguous_length(request, response)) return httplib::Server::HandlerResponse::Handled;
    if (request.get_header_value("Host") == host) return httplib::Server::HandlerResponse::Unhandled;
    response.status = 403;
    return httplib::Server::HandlerResponse::Handled;
  });
  add_login_routes(*server, [developer_token] { return developer_token; }, musickit_script_url);

  std::lock_guard lock(mutex_);
  stopping_ = false;
  server_ = std::move(server);
  httplib::Server* serving = server_.get();
  listener_ended_ = false;
  listener_ = std::thread([this, serving] {
    serving->listen_after_bind();
    listener_ended_ = true;
  });
  // stop() only reaches a server that has begun to listen.
  while (!serving->is_running() && !listener_ended_) std::this_thread::yield();
  timer_ = std::thread([this, serving] {
    std::unique_lock wait_lock(mutex_);
    wake_.wait_for(wait_lock, lifetime_, [this] { return stopping_; });
    serving->stop();
  });
  return "http://" + host + kLoginPath + "?lang=" + login_language(language);
}

void LoginServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (timer_.joinable()) timer_.join();
  if (listener_.joinable()) listener_.join();
  std::lock_guard lock(mutex_);
  server_.reset();
}

bool LoginServer::running() const { return server_ && server_->is_running(); }

}  // namespace fenwa
