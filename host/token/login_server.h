#pragma once
// The sign-in page for the user's own key, served by the app itself on
// 127.0.0.1 at a free port for the length of one sign-in. It answers only the
// page and its script (to requests addressed to 127.0.0.1 at its port), and
// stops on stop(), on the next start() or when its lifetime has passed.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/token/http_server.h"

namespace fenwa {

class LoginServer {
 public:
  explicit LoginServer(std::chrono::milliseconds lifetime = std::chrono::minutes(10),
                       ConnectionLimits limits = {.total = 64, .per_address = 64, .deadline = std::chrono::seconds(10)});
  ~LoginServer();
  LoginServer(const LoginServer&) = delete;
  LoginServer& operator=(const LoginServer&) = delete;

  // Serves the page holding `developer_token` (ending an earlier one) and
  // answers its address, "http://127.0.0.1:<port>/login?lang=<language>".
  // Throws std::runtime_error when no port can be bound.
  std::string start(const std::string& developer_token, const std::string& musickit_script_url, const std::string& language);
  void stop();
  bool running() const;

 private:
  std::chrono::milliseconds lifetime_;
  ConnectionLimits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string host_;  // "127.0.0.1:<port>", the only Host answered
  std::unique_ptr<HttpServer> server_;
  std::thread timer_;
};

}  // namespace fenwa
