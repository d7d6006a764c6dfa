#pragma once
// A client connection to a server of the host's on 127.0.0.1 that sends bytes
// exactly as given, for slow, half-open and flooding clients in the tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
  // Sends a byte every 200 ms (100 at most) until the server closes the connection; true when it did.
  bool trickle_until_closed() {
    bool closed = false;
    for (int byte = 0; byte < 100 && !closed; ++byte) closed = closed_by_server(200) || !send("a");
    return closed;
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

using RawConnections = std::vector<std::unique_ptr<RawConnection>>;

// Opens `count` connections to `port` into `slow`, each sending `start` and
// then a byte every 500 ms (for 20 s at most), and answers what the server
// says meanwhile to `request` on a connection of its own.
inline std::string answer_while_trickling(int port, unsigned count, std::string_view start, std::string_view request,
                                          RawConnections& slow) {
  for (unsigned i = 0; i < count; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port));
    slow.back()->send(start);
  }
  std::atomic<bool> answered = false;
  std::thread trickle([&] {
    for (int round = 0; round < 40 && !answered; ++round) {
      for (unsigned i = 0; i < count; ++i) slow[slow.size() - count + i]->send("a");
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  RawConnection client(port);
  client.send(request);
  const std::string answer = client.answer();
  answered = true;
  trickle.join();
  return answer;
}

}  // namespace fenwa::testing
