#pragma once
// A client connection to a server of the host's on 127.0.0.1 that sends bytes
// exactly as given, for slow, half-open and flooding clients in the tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace fenwa::testing {

class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool send(std::string_view bytes) {
    return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // All the server answers until it closes the connection, or until `milliseconds` pass without a byte.
  std::string answer(int milliseconds = 10'000) {
    std::string answer;
    char buffer[4096];
    while (connected_ && wait_readable(milliseconds)) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
  }
  // True once the server has closed the connection (waiting up to `milliseconds` for it).
  bool closed_by_server(int milliseconds) {
    if (!connected_) return true;
    char byte;
    return wait_readable(milliseconds) && ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
  }

 private:
  bool wait_readable(int milliseconds) {
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) == 1;
  }

  int fd_;
  bool connected_ = false;
};

}  // namespace fenwa::testing
