#include "host/token/login_server.h"

#include "host/token/login_page.h"

namespace fenwa {

LoginServer::LoginServer(std::chrono::milliseconds lifetime, ConnectionLimits limits) : lifetime_(lifetime), limits_(limits) {}

LoginServer::~LoginServer() { stop(); }

std::string LoginServer::start(const std::string& developer_token, const std::string& musickit_script_url,
                               const std::string& language) {
  // Also joins the earlier timer: assigning to timer_ while it is joinable would terminate the
  // process.
  stop();
  auto server = std::make_unique<HttpServer>(limits_, [this, developer_token, musickit_script_url](
                                                          const HttpRequest& request, HttpResponse& response) {
    // A page of another site that points a name of its own at 127.0.0.1 sends its own Host: refused.
    if (request.header("Host") != host_) {
      response.status = 403;
    } else if (!serve_login_routes(request, response, [&developer_token] { return developer_token; }, musickit_script_url)) {
      response.status = 404;
    }
  });
  // Bound before start(), so host_ holds the real port before a request is compared with it.
  host_ = "127.0.0.1:" + std::to_string(server->bind("127.0.0.1", 0));
  server->start();

  std::lock_guard lock(mutex_);
  // stop() left this true, which would end the new timer's wait at once.
  stopping_ = false;
  server_ = std::move(server);
  HttpServer* serving = server_.get();
  timer_ = std::thread([this, serving] {
    std::unique_lock wait_lock(mutex_);
    wake_.wait_for(wait_lock, lifetime_, [this] { return stopping_; });
    serving->stop();
  });
  return "http://" + host_ + kLoginPath + "?lang=" + login_language(language);
}

void LoginServer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined without the lock, which the timer needs to wake, and before reset(), because the timer
  // holds a bare pointer to the server.
  if (timer_.joinable()) timer_.join();
  std::lock_guard lock(mutex_);
  server_.reset();
}

bool LoginServer::running() const { return server_ && server_->running(); }

}  // namespace fenwa
