#pragma once
// An in-process HTTP server on 127.0.0.1 and a free port, for tests of code
// that talks to outside services. It records every request it answers (before
// the answer leaves) and stops, joining its thread, when destroyed.
#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fenwa::testing {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and raw query, as sent
  std::string path;
  httplib::Headers headers;
  std::string body;

  std::string header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

class FakeHttpServer {
 public:
  FakeHttpServer() {
    // Runs after the route (the body has been read) and before the answer is written.
    server_.set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      std::lock_guard lock(mutex_);
      requests_.push_back({request.method, request.target, request.path, request.headers, request.body});
    });
  }
  ~FakeHttpServer() { stop(); }
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  // Routes are added before start().
  httplib::Server& routes() { return server_; }

  // Binds a free port (connections queue from here on) and serves on a thread.
  void start() {
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the fake server found no free port");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() only reaches a server that already runs its accept loop.
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (!thread_.joinable()) return;
    server_.stop();
    thread_.join();
  }

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace fenwa::testing
