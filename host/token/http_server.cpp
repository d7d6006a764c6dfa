#include "host/token/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace fenwa {
namespace {

std::string first_of(const std::vector<std::pair<std::string, std::string>>& pairs, std::string_view name, bool any_case) {
  for (const auto& [key, value] : pairs) {
    if (key.size() == name.size() && (any_case ? ::strncasecmp(key.data(), name.data(), name.size()) == 0 : key == name)) {
      return value;
    }
  }
  return "";
}

std::string address_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address->sa_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  return text;
}

MHD_Result collect(void* into, MHD_ValueKind, const char* key, const char* value) {
  static_cast<std::vector<std::pair<std::string, std::string>>*>(into)->emplace_back(key, value ? value : "");
  return MHD_YES;
}

bool ambiguous_length(const HttpRequest& request) {
  bool has_length = false;
  bool ambiguous = false;
  std::string length;
  for (const auto& [name, value] : request.headers) {
    if (::strcasecmp(name.c_str(), "Content-Length") != 0) continue;
    ambiguous |= has_length && value != length;
    has_length = true;
    length = value;
  }
  return ambiguous || (has_length && !request.header("Transfer-Encoding").empty());
}

MHD_Result send(MHD_Connection* connection, const HttpResponse& answer) {
  MHD_Response* response =
      MHD_create_response_from_buffer(answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
  if (!response) return MHD_NO;
  for (const auto& [name, value] : answer.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
  MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
  MHD_destroy_response(response);
  return queued;
}

}  // namespace

struct HttpServerEvents {
  static void notify(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code);
  static MHD_Result answer(void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char*, std::size_t*, void**);
};

std::string HttpRequest::header(std::string_view name) const { return first_of(headers, name, true); }

std::string HttpRequest::parameter(std::string_view name) const { return first_of(query, name, false); }

HttpServer::HttpServer(ConnectionLimits limits, Handler handler, Admission admission, Logger logger)
    : limits_(limits), handler_(std::move(handler)), admission_(std::move(admission)), logger_(std::move(logger)) {}

HttpServer::~HttpServer() {
  stop();
  if (listen_fd_ >= 0 && !daemon_) ::close(listen_fd_);
}

int HttpServer::bind(const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    throw std::runtime_error("cannot listen on " + where);
  }
  for (addrinfo* candidate = found; candidate && listen_fd_ < 0; candidate = candidate->ai_next) {
    const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, candidate->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
      listen_fd_ = fd;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listen_fd_ < 0) throw std::runtime_error("cannot listen on " + where);
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &size);
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

void HttpServer::start() {
  std::lock_guard lock(mutex_);
  daemon_ = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD, 0, nullptr, nullptr, &HttpServerEvents::answer, this, MHD_OPTION_LISTEN_SOCKET, listen_fd_,
      MHD_OPTION_CONNECTION_LIMIT, limits_.total, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.per_address,
      MHD_OPTION_NOTIFY_CONNECTION, &HttpServerEvents::notify, this, MHD_OPTION_END);
  if (!daemon_) throw std::runtime_error("cannot serve HTTP");
  stopping_ = false;
  sweeper_ = std::thread([this] { sweep(); });
}

void HttpServer::stop() {
  MHD_Daemon* daemon = nullptr;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    std::swap(daemon, daemon_);
  }
  wake_.notify_all();
  if (sweeper_.joinable()) sweeper_.join();
  // Closes the listening socket and every connection.
  if (daemon) {
    MHD_stop_daemon(daemon);
    listen_fd_ = -1;
  }
}

bool HttpServer::running() const {
  std::lock_guard lock(mutex_);
  return daemon_ != nullptr;
}

// Shuts overdue connections down; the event loop then sees them end and closes them.
void HttpServer::sweep() {
  const auto tick = std::clamp(limits_.deadline / 10, std::chrono::milliseconds(20), std::chrono::milliseconds(1000));
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, tick, [this] { return stopping_; })) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& [handle, connection] : connections_) {
      if (connection.cut || now - connection.opened < limits_.deadline) continue;
      ::shutdown(connection.fd, SHUT_RDWR);
      connection.cut = true;
    }
  }
}

void HttpServerEvents::notify(void* self, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
  auto* server = static_cast<HttpServer*>(self);
  if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    // Before the socket is closed: the sweep never reaches a reused descriptor.
    std::lock_guard lock(server->mutex_);
    server->connections_.erase(connection);
    return;
  }
  const auto* fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
  const auto* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  const bool admitted = !server->admission_ || server->admission_(address_text(peer->client_addr));
  std::lock_guard lock(server->mutex_);
  server->connections_[connection] = {std::chrono::steady_clock::now(), fd->connect_fd, admitted};
}

MHD_Result HttpServerEvents::answer(void* self, MHD_Connection* connection, const char* url, const char* method,
                                    const char*, const char*, std::size_t*, void**) {
  auto* server = static_cast<HttpServer*>(self);
  HttpRequest request;
  request.method = method;
  request.path = url;
  const auto* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  request.remote_addr = address_text(peer->client_addr);
  MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &request.headers);
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &request.query);
  {
    std::lock_guard lock(server->mutex_);
    if (auto found = server->connections_.find(connection); found != server->connections_.end()) {
      request.admitted = found->second.admitted;
    }
  }

  HttpResponse response;
  if (ambiguous_length(request)) {
    response.status = 400;
    response.set_content(R"({"error":"bad request"})", "application/json");
  } else {
    server->handler_(request, response);
  }
  // Answered before any body is read: the connection closes after the answer.
  const MHD_Result queued = send(connection, response);
  if (server->logger_) server->logger_(request, response);
  return queued;
}

}  // namespace fenwa
