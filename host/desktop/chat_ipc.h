#pragma once
// The seam to a chat client's local IPC socket, for showing what plays in
// the user's profile (Linux: $XDG_RUNTIME_DIR/discord-ipc-0 … -9, and the
// same under app/com.discordapp.Discord/ for its Flatpak; chat_ipc_linux.cpp.
// Windows: the named pipes \\.\pipe\discord-ipc-0 … -9; chat_ipc_win.cpp).
// A frame is a little-endian op code and length, then that many bytes of JSON.
// Blocking calls with their own deadlines; never on the main thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fenwa::presence {

struct ChatFrame {
  std::uint32_t op = 0;
  std::string json;
};

// The most a frame from the client may hold.
inline constexpr std::uint32_t kMaxChatFrame = 64 * 1024;
inline constexpr std::size_t kChatHeaderSize = 8;

// The frame of `op` and `json`, header first (chat_ipc.cpp).
std::string encode_chat_frame(std::uint32_t op, std::string_view json);
// The op code and length of a frame's header.
struct ChatHeader {
  std::uint32_t op = 0;
  std::uint32_t length = 0;
};
ChatHeader decode_chat_header(const unsigned char (&header)[kChatHeaderSize]);

class ChatIpcConnection {
 public:
  virtual ~ChatIpcConnection() = default;
  // False when the frame could not be written whole in time (the connection is then useless).
  virtual bool write(std::uint32_t op, std::string_view json) = 0;
  // The next frame, or nullopt on a timeout, a closed or broken connection
  // or a frame over kMaxChatFrame.
  virtual std::optional<ChatFrame> read(std::chrono::milliseconds timeout) = 0;
};

// A connection to the first socket that accepts one, or nullptr.
std::unique_ptr<ChatIpcConnection> connect_chat_ipc();
// This process's id, which the client is told with the activity.
std::int64_t chat_process_id();

}  // namespace fenwa::presence
