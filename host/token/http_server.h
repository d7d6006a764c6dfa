#pragma once
// The HTTP server under the token service and the own-key sign-in page, on
// libmicrohttpd: one event loop, so slow clients cannot hold workers.
// Every connection is held to ConnectionLimits: a cap per address (one more
// is closed at once) and in all (one more waits in the listen queue), and
// one deadline for its whole request, headers and body, and its answer (a
// client trickling a byte at a time is cut off when it passes). Each
// connection carries one request: it closes after the answer, so a request
// pipelined behind it is never read. A request that names its body's
// length ambiguously (Content-Length twice with different values, or with
// Transfer-Encoding) is answered 400: a proxy in front could read it
// otherwise (request smuggling). No body is read at all: both servers answer
// from the request line and headers.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace fenwa {

struct ConnectionLimits {
  unsigned total = 512;
  unsigned per_address = 32;
  std::chrono::milliseconds deadline{10'000};  // from the connection's start to the end of its answer
};

struct HttpRequest {
  std::string method;
  std::string path;  // without the query
  std::string remote_addr;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::pair<std::string, std::string>> query;
  // False when the server's admission check refused the connection.
  bool admitted = true;

  // The first value of a header (names compared without case) or query parameter, else "".
  std::string header(std::string_view name) const;
  std::string parameter(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void set_header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
  void set_content(std::string content, std::string type) {
    body = std::move(content);
    set_header("Content-Type", std::move(type));
  }
};

class HttpServer {
 public:
  using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
  // Called once per connection with its address as it opens; its answer is the requests' `admitted`.
  using Admission = std::function<bool(const std::string& address)>;
  // Called after each answer.
  using Logger = std::function<void(const HttpRequest&, const HttpResponse&)>;

  HttpServer(ConnectionLimits limits, Handler handler, Admission admission = nullptr, Logger logger = nullptr);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds host:port (port 0: a free one) and answers the port. Throws
  // std::runtime_error when the address cannot be bound.
  int bind(const std::string& host, int port);
  // Serves the bound address on the server's own threads until stop().
  // Throws std::runtime_error when serving cannot start.
  void start();
  // Closes every connection and stops serving; from any thread, more than once.
  void stop();
  bool running() const;

 private:
  struct Connection {
    std::chrono::steady_clock::time_point opened;
    int fd;
    bool admitted;
    bool cut = false;
  };
  friend struct HttpServerEvents;  // libmicrohttpd's callbacks
  void sweep();

  ConnectionLimits limits_;
  Handler handler_;
  Admission admission_;
  Logger logger_;
  int listen_fd_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  MHD_Daemon* daemon_ = nullptr;
  bool stopping_ = false;
  std::map<MHD_Connection*, Connection> connections_;
  std::thread sweeper_;
};

}  // namespace fenwa
