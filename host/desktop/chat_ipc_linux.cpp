/*
 * Finds a chat client's Unix socket and exchanges frames with it. connect_chat_ipc walks the
 * candidate paths and wraps the first socket that accepts in a UnixConnection, which owns the
 * descriptor from then on. Its reads and writes loop over partial transfers, and before each one
 * wait() polls for the time left until a deadline fixed at the start of the call.
 */
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/desktop/chat_ipc.h"

namespace fenwa::presence {
namespace {

constexpr std::chrono::milliseconds kWriteTimeout{2000};

// The sockets a client may listen on, in the order tried.
std::vector<std::filesystem::path> candidate_sockets() {
  std::vector<std::filesystem::path> folders;
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    // A variable that is unset or empty is skipped, as an empty folder would give relative paths.
    // With both set, 3 folders, 2 places in each and 10 numbers make 60 candidates.
    if (const char* value = std::getenv(name); value && *value) folders.emplace_back(value);
  }
  folders.emplace_back("/tmp");
  std::vector<std::filesystem::path> sockets;
  for (const auto& folder : folders) {
    for (const auto& base : {folder, folder / "app" / "com.discordapp.Discord"}) {
      for (int i = 0; i < 10; ++i) sockets.push_back(base / ("discord-ipc-" + std::to_string(i)));
    }
  }
  return sockets;
}

class UnixConnection final : public ChatIpcConnection {
 public:
  explicit UnixConnection(int fd) : fd_(fd) {}
  ~UnixConnection() override { ::close(fd_); }

  bool write(std::uint32_t op, std::string_view json) override {
    std::string frame = encode_chat_frame(op, json);
    const auto deadline = std::chrono::steady_clock::now() + kWriteTimeout;
    std::size_t sent = 0;
    while (sent < frame.size()) {
      if (!wait(POLLOUT, deadline)) return false;
      // The kernel may take only part of the frame, so `sent` tracks the rest. MSG_NOSIGNAL makes
      // a closed peer an error here, where SIGPIPE would by default end the process.
      const ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  std::optional<ChatFrame> read(std::chrono::milliseconds timeout) override {
    // One deadline covers header and body together, so a slow header leaves less time for the
    // JSON.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    unsigned char header[kChatHeaderSize];
    if (!read_exactly(reinterpret_cast<char*>(header), sizeof header, deadline)) return std::nullopt;
    const auto [op, length] = decode_chat_header(header);
    ChatFrame frame{op, {}};
    // Checked before the resize, so a length sent by the client cannot demand a huge buffer.
    if (length > kMaxChatFrame) return std::nullopt;
    frame.json.resize(length);
    if (!read_exactly(frame.json.data(), length, deadline)) return std::nullopt;
    return frame;
  }

 private:
  bool wait(short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The remainder is cut to whole milliseconds, so less than 1 ms left already counts as
      // expired. An interrupted poll comes back here and gets only the time that remains.
      if (left.count() <= 0) return false;
      pollfd descriptor{fd_, events, 0};
      const int ready = ::poll(&descriptor, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      // A hang-up with unread data still reports POLLIN and can be read; a hang-up or error alone
      // fails.
      return ready > 0 && (descriptor.revents & events);
    }
  }

  bool read_exactly(char* into, std::size_t size, std::chrono::steady_clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
      if (!wait(POLLIN, deadline)) return false;
      const ssize_t n = ::recv(fd_, into + got, size - got, 0);
      if (n < 0 && errno == EINTR) continue;
      // Zero means the client closed its end, even if part of the frame had arrived.
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }

  int fd_;
};

}  // namespace

std::int64_t chat_process_id() { return ::getpid(); }

std::unique_ptr<ChatIpcConnection> connect_chat_ipc() {
  for (const auto& path : candidate_sockets()) {
    const std::string name = path.string();
    sockaddr_un address{};
    // The path needs room for its final NUL: with Linux's 108 bytes, 107 characters is the longest
    // that fits.
    if (name.size() >= sizeof address.sun_path) continue;
    std::error_code error;
    // The error_code overload does not throw, so a missing or unreadable path is simply passed
    // over.
    if (!std::filesystem::is_socket(path, error)) continue;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Gives up at once, since no descriptor could be made and the failure has nothing to do with
    // this path.
    if (fd < 0) return nullptr;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    // A socket file can outlive its client and refuse the connection; its descriptor is then
    // closed and the next path tried.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      return std::make_unique<UnixConnection>(fd);
    }
    ::close(fd);
  }
  return nullptr;
}

}  // namespace fenwa::presence
