// Presence in a chat client on Windows, over its named pipe, against a fake
// client serving \\.\pipe\discord-ipc-N in the test itself: the connection's
// frames and deadlines against well-behaved and hostile peers, and the
// presence's handshake and activity through it.
#include "host/desktop/chat_ipc.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/tests/chat_presence_harness.h"

namespace fenwa::presence {
namespace {

// What the fake client sends back for a frame it received; hang_up: it then
// drops the connection.
struct Reply {
  // With both members left at their defaults the client says nothing and keeps the connection
  // open, which is how `silent` makes a reader run into its deadline.
  std::string bytes;
  bool hang_up = false;
};
using Answer = std::function<Reply(const ChatFrame& received)>;

std::string frame_bytes(std::uint32_t op, const std::string& json) { return encode_chat_frame(op, json); }
// A header claiming `length` bytes, followed by `json` (fewer or more).
std::string lying_frame(std::uint32_t op, std::uint32_t length, const std::string& json) {
  // Starts from a genuine header and overwrites bytes 4 to 7, the length, lowest byte first: 100
  // becomes 64 00 00 00 in hex. Shifting keeps the order the same on any machine.
  std::string frame = encode_chat_frame(op, "");
  for (int i = 0; i < 4; ++i) frame[4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
  return frame + json;
}

const std::string kReady = R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})";

// Op 0 is the handshake and gets READY; anything later gets the reply to an activity. Both go back
// as op 1.
Reply ready(const ChatFrame& received) {
  return {frame_bytes(1, received.op == 0 ? kReady : R"({"cmd":"SET_ACTIVITY","evt":null})")};
}
// Turns the handshake down with an op 2 frame and then drops the connection.
Reply invalid_client_id(const ChatFrame&) {
  return {frame_bytes(2, R"({"code":4000,"message":"Invalid Client ID"})"), true};
}
// Claims 0x40000000 bytes, 1 GiB, and sends two. A reader that trusted the length would wait for
// the rest.
Reply oversized(const ChatFrame&) { return {lying_frame(1, 0x40000000, "{}")}; }
// The length is true here and just the JSON is broken, so the fault lies above the framing.
Reply garbage(const ChatFrame&) { return {frame_bytes(1, "\xff\xfe{not json")}; }
// Ten bytes of a promised hundred, then the end of the connection.
Reply closes_mid_frame(const ChatFrame&) { return {lying_frame(1, 100, "0123456789"), true}; }
Reply silent(const ChatFrame&) { return {}; }

// The chat client's end: one instance of the pipe, served on a thread.
class FakeChatClient {
 public:
  FakeChatClient(int index, Answer answer, DWORD mode = PIPE_TYPE_BYTE | PIPE_READMODE_BYTE)
      : answer_(std::move(answer)) {
    const std::wstring name = L"\\\\.\\pipe\\discord-ipc-" + std::to_wstring(index);
    // The pipe exists before the thread starts, so a test can connect as soon as the constructor
    // returns. FILE_FLAG_FIRST_PIPE_INSTANCE makes creation fail if the name is already taken, for
    // instance by a real chat client, so that a test does not talk to that one.
    pipe_ = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                             mode | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 20, 1 << 20, 0, nullptr);
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE) << GetLastError();
    // Started in the body, not in the initialiser list, because serve uses the mutex and the frame
    // list, which are declared after thread_.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeChatClient() {
    // The event is manual-reset and stays set, so it ends the wait in progress and any later one.
    // The thread has to be joined before the handles close, as it waits on them.
    SetEvent(stop_);
    thread_.join();
    CloseHandle(pipe_);
    CloseHandle(io_);
    CloseHandle(stop_);
  }

  // Hands out a copy under the lock, because the serving thread may be appending meanwhile.
  std::vector<ChatFrame> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  int connections() const { return connections_; }

 private:
  // Waits for the overlapped operation just started; false when stopped first or failed.
  bool finish(BOOL started, OVERLAPPED& overlapped, DWORD* moved) {
    if (!started) {
      // When the client is already connected no operation is pending and io_ will not be
      // signalled, so that case returns without waiting.
      const DWORD error = GetLastError();
      if (error == ERROR_PIPE_CONNECTED) return true;  // the client came before ConnectNamedPipe
      // ERROR_MORE_DATA: a part of a longer message, read on in the next round.
      if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return false;
    }
    // With both events set the wait reports the lower index, so a finished operation counts before
    // a stop.
    const HANDLE events[] = {io_, stop_};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
      CancelIoEx(pipe_, &overlapped);
      // Cancelling only asks. The system may still write to the OVERLAPPED and the buffer, which
      // live in the callers' frames, so TRUE waits until the operation has really ended.
      GetOverlappedResult(pipe_, &overlapped, moved, TRUE);
      return false;
    }
    return GetOverlappedResult(pipe_, &overlapped, moved, FALSE) || GetLastError() == ERROR_MORE_DATA;
  }
  // Moves exactly `size` bytes, going round again when a call moves fewer. A size of 0 succeeds
  // without touching the pipe, as a frame with empty JSON needs.
  bool transfer(bool writing, char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      OVERLAPPED overlapped{};
      // One manual-reset event serves each operation in turn, since starting a read or write
      // resets it.
      overlapped.hEvent = io_;
      DWORD moved = 0;
      const auto chunk = static_cast<DWORD>(size - done);
      const BOOL started = writing ? WriteFile(pipe_, data + done, chunk, nullptr, &overlapped)
                                   : ReadFile(pipe_, data + done, chunk, nullptr, &overlapped);
      if (!finish(started, overlapped, &moved) || moved == 0) return false;
      done += moved;
    }
    return true;
  }

  // The outer loop takes one client after another, the inner one its frames. A failed transfer or
  // a hang-up ends just the inner loop; a stop is noticed at the next wait or at the check after
  // disconnecting.
  void serve() {
    for (;;) {
      OVERLAPPED overlapped{};
      overlapped.hEvent = io_;
      DWORD unused = 0;
      if (!finish(ConnectNamedPipe(pipe_, &overlapped), overlapped, &unused)) return;
      ++connections_;
      for (;;) {
        unsigned char header[kChatHeaderSize];
        if (!transfer(false, reinterpret_cast<char*>(header), sizeof header)) break;
        const auto [op, length] = decode_chat_header(header);
        ChatFrame frame{op, std::string(length, '\0')};
        if (length > 100000 || !transfer(false, frame.json.data(), length)) break;
        {
          // Recorded before the answer goes out, so a test that has read the answer is sure to
          // find the frame in frames(). The lock is released before answer_ runs.
          std::lock_guard lock(mutex_);
          frames_.push_back(frame);
        }
        Reply reply = answer_(frame);
        if (!reply.bytes.empty() && !transfer(true, reply.bytes.data(), reply.bytes.size())) break;
        if (reply.hang_up) break;
      }
      // The pipe has a single instance, which can take the next client only after it is
      // disconnected from the last.
      DisconnectNamedPipe(pipe_);
      if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) return;
    }
  }

  Answer answer_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE io_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread thread_;
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<ChatFrame> frames_;
};

const std::string kHandshake = R"({"v":1,"client_id":"42"})";

TEST(ChatPipe, FramesAndDeadlinesAgainstEachKindOfPeer) {
  // The limit itself has to come back whole, and the same text with one more byte has to be
  // refused.
  const std::string largest(kMaxChatFrame, 'x');
  const struct {
    const char* name;
    Answer answer;
    DWORD mode;
    std::optional<std::string> read;  // the frame's JSON read back, or nothing
  } cases[] = {
      {"ready", ready, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, kReady},
      {"ready, in message mode", ready, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, kReady},
      {"a frame of the largest size", [&](const ChatFrame&) { return Reply{frame_bytes(1, largest)}; },
       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, largest},
      {"one byte over", [&](const ChatFrame&) { return Reply{frame_bytes(1, largest + "x")}; },
       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, std::nullopt},
      {"a huge length", oversized, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, std::nullopt},
      {"garbage (passed up: the presence parses)", garbage, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, "\xff\xfe{not json"},
      {"closing mid-frame", closes_mid_frame, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, std::nullopt},
      {"never answering", silent, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row serves index 0 again. The previous client is gone by then, which the first-instance
    // flag depends on.
    FakeChatClient client(0, c.answer, c.mode);
    auto connection = connect_chat_ipc();
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->write(0, kHandshake));
    // Only the silent client has to use up this deadline; the other refusals follow from what was
    // sent or from the closed pipe.
    const std::optional<ChatFrame> frame = connection->read(std::chrono::milliseconds(700));
    EXPECT_EQ(frame.has_value(), c.read.has_value());
    if (frame && c.read) {
      EXPECT_EQ(frame->op, 1u);
      EXPECT_EQ(frame->json, *c.read);
      EXPECT_TRUE(connection->write(1, "{}")) << "the connection goes on";
    }
    if (!frame) {
      // Holds after a mere timeout too: bytes arriving late could otherwise be taken for the
      // header of a new frame.
      EXPECT_FALSE(connection->read(std::chrono::milliseconds(100))) << "a broken stream stays broken";
      EXPECT_FALSE(connection->write(1, "{}"));
    }
    connection.reset();
    // Looks at the first frame only, since the serving thread may not have recorded the extra "{}"
    // yet.
    ASSERT_FALSE(client.frames().empty());
    EXPECT_EQ(client.frames()[0].json, kHandshake);
  }
}

TEST(ChatPipe, TheFirstPipeThatAnswersOfTheTen) {
  EXPECT_FALSE(connect_chat_ipc()) << "no client running";
  // Nothing serves indexes 0 to 6, so the search has to go past them to reach this one.
  FakeChatClient client(7, ready);
  auto connection = connect_chat_ipc();
  ASSERT_TRUE(connection);
  ASSERT_TRUE(connection->write(0, kHandshake));
  // An answer read back proves that the serving thread has counted the connection, so the count
  // below is settled.
  ASSERT_TRUE(connection->read(std::chrono::milliseconds(2000)));
  EXPECT_EQ(client.connections(), 1);
  EXPECT_EQ(chat_process_id(), static_cast<std::int64_t>(GetCurrentProcessId()));
}

using ChatPresenceOverPipe = testing::ChatPresenceHarness;
using testing::json_of;

TEST_F(ChatPresenceOverPipe, HandshakeThenTheActivityAndAClearOnPause) {
  FakeChatClient client(0, ready);
  report("a", true, 20);
  report("a", false, 30);
  settings.enabled = false;
  presence->refresh();
  const auto frames = client.frames();
  for (const ChatFrame& frame : frames) std::cout << "frame op " << frame.op << ": " << frame.json << '\n';
  // The handshake, the activity, the clear on pause and the clear on turning off, over the one
  // connection checked at the end.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(json_of(frames[0]), (Json{{"v", 1}, {"client_id", "123456789012345678"}}));
  const Json set = json_of(frames[1]);
  EXPECT_EQ(set["cmd"], "SET_ACTIVITY");
  EXPECT_EQ(set["args"]["pid"], 4242);
  EXPECT_EQ(set["args"]["activity"]["details"], "Song a");
  // In milliseconds. The song was reported 20 seconds in, so it started at now - 20; an end at now
  // + 180 makes it 200 seconds long.
  EXPECT_EQ(set["args"]["activity"]["timestamps"]["start"], (now - 20) * 1000);
  EXPECT_EQ(set["args"]["activity"]["timestamps"]["end"], (now + 180) * 1000);
  EXPECT_FALSE(json_of(frames[2])["args"].contains("activity")) << "cleared on pause";
  EXPECT_FALSE(json_of(frames[3])["args"].contains("activity")) << "cleared when turned off";
  EXPECT_EQ(client.connections(), 1);
}

TEST_F(ChatPresenceOverPipe, HostilePeersChangeNothingAndTheNextClientIsReached) {
  // Gives each round a title of its own, hostile1 to hostile5.
  int song = 0;
  for (const Answer& answer : std::vector<Answer>{invalid_client_id, oversized, garbage, closes_mid_frame, silent}) {
    FakeChatClient client(0, answer);
    report("hostile" + std::to_string(++song), true);
    ASSERT_GE(client.connections(), 1);
    // A handshake that failed in any of these ways must not be followed by an activity.
    EXPECT_EQ(client.frames().at(0).op, 0u) << "only the handshake";
    EXPECT_EQ(client.frames().size(), 1u) << song;
  }
  FakeChatClient client(0, ready);
  report("d", true);
  // The handshake and the activity of song d: the five failures before it left nothing behind that
  // blocks a new connection.
  ASSERT_EQ(client.frames().size(), 2u) << "connects again after the hostile ones";
  EXPECT_EQ(json_of(client.frames()[1])["args"]["activity"]["details"], "Song d");
}

}  // namespace
}  // namespace fenwa::presence
