// The chat client's local IPC on Windows: the named pipes
// \\.\pipe\discord-ipc-0 … -9, opened for overlapped I/O so that every read
// and write keeps its deadline. An operation not done in time is cancelled
// (and its end waited for, so the buffer is ours again); after that, an end
// of the pipe or a frame over kMaxChatFrame the connection counts as broken.
// The client may not impersonate this process (identification only).
#include <windows.h>

#include <algorithm>
#include <string>

#include "host/desktop/chat_ipc.h"

namespace fenwa::presence {
namespace {

constexpr std::chrono::milliseconds kWriteTimeout{2000};
// How long a pipe whose instances are all taken is waited for.
constexpr DWORD kBusyWaitMs = 200;

using Clock = std::chrono::steady_clock;

class PipeConnection final : public ChatIpcConnection {
 public:
  PipeConnection(HANDLE pipe, HANDLE event) : pipe_(pipe), event_(event) {}
  ~PipeConnection() override {
    CloseHandle(pipe_);
    CloseHandle(event_);
  }

  bool write(std::uint32_t op, std::string_view json) override {
    std::string frame = encode_chat_frame(op, json);
    return transfer(true, frame.data(), frame.size(), Clock::now() + kWriteTimeout);
  }

  std::optional<ChatFrame> read(std::chrono::milliseconds timeout) override {
    const auto deadline = Clock::now() + timeout;
    unsigned char header[kChatHeaderSize];
    if (!transfer(false, reinterpret_cast<char*>(header), sizeof header, deadline)) return std::nullopt;
    const auto [op, length] = decode_chat_header(header);
    ChatFrame frame{op, {}};
    if (length > kMaxChatFrame) {
      broken_ = true;  // the rest of the stream cannot be followed
      return std::nullopt;
    }
    frame.json.resize(length);
    if (!transfer(false, frame.json.data(), length, deadline)) return std::nullopt;
    return frame;
  }

 private:
  // Moves `size` bytes to (writing) or from the pipe by `deadline`.
  bool transfer(bool writing, char* data, std::size_t size, Clock::time_point deadline) {
    std::size_t done = 0;
    while (!broken_ && done < size) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      OVERLAPPED overlapped{};
      overlapped.hEvent = event_;  // reset by ReadFile and WriteFile as they start
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, kMaxChatFrame));
      const BOOL started = writing ? WriteFile(pipe_, data + done, chunk, nullptr, &overlapped)
                                   : ReadFile(pipe_, data + done, chunk, nullptr, &overlapped);
      // The client's end reads bytes, whatever mode the client made its pipe in.
      if (!started && GetLastError() != ERROR_IO_PENDING) break;
      DWORD moved = 0;
      if (WaitForSingleObject(event_, static_cast<DWORD>(left)) != WAIT_OBJECT_0) {
        CancelIoEx(pipe_, &overlapped);
        GetOverlappedResult(pipe_, &overlapped, &moved, TRUE);
        break;
      }
      if (!GetOverlappedResult(pipe_, &overlapped, &moved, FALSE)) break;
      // An empty message from the client moves nothing; the deadline still holds.
      if (moved == 0 && writing) break;
      done += moved;
    }
    if (done < size) broken_ = true;
    return !broken_;
  }

  HANDLE pipe_;
  HANDLE event_;
  bool broken_ = false;
};

HANDLE open_pipe(const std::wstring& name) {
  constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;
  HANDLE pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
  if (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY && WaitNamedPipeW(name.c_str(), kBusyWaitMs)) {
    pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, kFlags, nullptr);
  }
  return pipe;
}

}  // namespace

std::int64_t chat_process_id() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

std::unique_ptr<ChatIpcConnection> connect_chat_ipc() {
  for (int i = 0; i < 10; ++i) {
    HANDLE pipe = open_pipe(L"\\\\.\\pipe\\discord-ipc-" + std::to_wstring(i));
    if (pipe == INVALID_HANDLE_VALUE) continue;
    // Only a pipe: never a file or device of that name.
    if (GetFileType(pipe) != FILE_TYPE_PIPE) {
      CloseHandle(pipe);
      continue;
    }
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) {
      CloseHandle(pipe);
      return nullptr;
    }
    return std::make_unique<PipeConnection>(pipe, event);
  }
  return nullptr;
}

}  // namespace fenwa::presence
