#pragma once
// A service on 127.0.0.1 and a free port that accepts every connection and
// never answers, until stop() (or destruction) closes them all, which makes
// the waiting requests fail at once.
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <atomic>
#include <list>
#include <string>
#include <thread>

namespace fenwa::testing {

class SilentServer {
 public:
  SilentServer() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~SilentServer() { stop(); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Connections accepted so far.
  int connections() const { return connections_; }

  void stop() {
    if (!thread_.joinable()) return;
    io_.stop();
    thread_.join();
    acceptor_.close();
    held_.clear();  // closes the connections
  }

 private:
  void accept() {
    acceptor_.async_accept([this](std::error_code error, asio::ip::tcp::socket socket) {
      if (error) return;
      held_.push_back(std::move(socket));
      ++connections_;
      accept();
    });
  }

  asio::io_context io_;
  asio::ip::tcp::acceptor acceptor_;
  const unsigned short port_ = acceptor_.local_endpoint().port();
  std::list<asio::ip::tcp::socket> held_;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

}  // namespace fenwa::testing
