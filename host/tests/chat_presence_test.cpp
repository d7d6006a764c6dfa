// Presence in a chat client over its local IPC socket, against a fake client
// listening where the real one would (the runtime folder, or its Flatpak's).
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "host/tests/chat_presence_harness.h"
#include "host/tests/session_bus.h"
#include "host/tests/temp_profile.h"

namespace fenwa::presence {
namespace {

// How the fake client answers.
enum class Peer { Ready, InvalidClientId, Oversized, Silent };

// One thread serves one connection at a time; a further one waits in the listen queue until the
// current one ends. Waiting is cut into 20 ms polls so that stop_ is noticed soon.
class FakeChatClient {
 public:
  FakeChatClient(const std::filesystem::path& socket, Peer peer) : peer_(peer) {
    std::filesystem::create_directories(socket.parent_path());
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    // Binding fails when the path already exists, and closing the socket does not remove the file,
    // so a test must delete it before starting a second client on the same path.
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd_, 4), 0);
    // Started last, because serve() needs the listening socket; the members declared below thread_
    // are already initialised when the constructor's body runs.
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeChatClient() {
    // The thread must have ended before fd_ is closed, since serve() polls and accepts on it.
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  // Every frame received: op code and JSON.
  std::vector<ChatFrame> frames() {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  int connections() const { return connections_; }

 private:
  static bool readable(int fd, int ms) {
    pollfd descriptor{fd, POLLIN, 0};
    return ::poll(&descriptor, 1, ms) > 0;
  }
  // False on a closed connection, an error, a stop, or about 3 s without a byte; the wait starts
  // again after each piece received.
  bool read_exactly(int fd, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
      int waited = 0;
      while (!readable(fd, 20)) {
        if (stop_ || (waited += 20) > 3000) return false;
      }
      const ssize_t n = ::recv(fd, into + got, size - got, 0);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The length is passed apart from the text so that a header can announce more than follows. Both
  // numbers go out lowest byte first: op 1 is 01 00 00 00.
  static void send_frame(int fd, std::uint32_t op, const std::string& json, std::uint32_t length) {
    char header[8];
    for (int i = 0; i < 4; ++i) {
      header[i] = static_cast<char>((op >> (8 * i)) & 0xff);
      header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    }
    ::send(fd, header, 8, MSG_NOSIGNAL);
    ::send(fd, json.data(), json.size(), MSG_NOSIGNAL);
  }

  void serve() {
    while (!stop_) {
      if (!readable(fd_, 20)) continue;
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      for (;;) {
        unsigned char header[8];
        if (!read_exactly(client, reinterpret_cast<char*>(header), 8)) break;
        std::uint32_t op = 0, length = 0;
        for (int i = 0; i < 4; ++i) {
          op |= static_cast<std::uint32_t>(header[i]) << (8 * i);
          length |= static_cast<std::uint32_t>(header[4 + i]) << (8 * i);
        }
        std::string json(length, '\0');
        if (length > 100000 || !read_exactly(client, json.data(), length)) break;
        {
          // Recorded before it is answered, so a sender that has its reply can count on the frame
          // being in frames().
          std::lock_guard lock(mutex_);
          frames_.push_back({op, json});
        }
        if (peer_ == Peer::Silent) continue;
        if (peer_ == Peer::Oversized) {
          // Announces 1 GiB and sends two bytes.
          send_frame(client, 1, "{}", 0x40000000);
          continue;
        }
        if (op == 0 && peer_ == Peer::InvalidClientId) {
          // 43 is this text's length in bytes and must follow any change to it; the break then
          // closes the connection.
          send_frame(client, 2, R"({"code":4000,"message":"Invalid Client ID"})", 43);
          break;
        }
        const std::string answer = op == 0 ? R"({"cmd":"DISPATCH","evt":"READY","data":{"v":1}})" : R"({"cmd":"SET_ACTIVITY"})";
        send_frame(client, 1, answer, static_cast<std::uint32_t>(answer.size()));
      }
      ::close(client);
    }
  }

  Peer peer_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  std::vector<ChatFrame> frames_;
};

// The order of the members matters: the folder is built from the profile, and both variables take
// their value from the folder.
struct ChatPresenceFixture : testing::ChatPresenceHarness {
  fenwa::testing::TempProfile profile;
  std::filesystem::path runtime_dir = profile.root() / "run";
  fenwa::testing::ScopedEnv runtime_env{"XDG_RUNTIME_DIR", runtime_dir.c_str()};
  fenwa::testing::ScopedEnv tmp_env{"TMPDIR", runtime_dir.c_str()};
};
using testing::json_of;

TEST_F(ChatPresenceFixture, HandshakeThenTheActivityAndAClearOnPause) {
  FakeChatClient client(runtime_dir / "discord-ipc-0", Peer::Ready);
  report("a", true, 20);
  // The clock stands still while the position moves from 20 to 21, so the start time derived from
  // them shifts by a second; that alone must not send a frame.
  report("a", true, 21);  // the song going on: nothing new
  report("a", false, 30);
  settings.enabled = false;
  presence->refresh();
  const auto frames = client.frames();
  // Handshake, activity, clear on pause, and one more clear from refresh(), although the pause had
  // already cleared it.
  ASSERT_EQ(frames.size(), 4u);
  for (const ChatFrame& frame : frames) std::cout << "frame op " << frame.op << ": " << frame.json << '\n';
  EXPECT_EQ(frames[0].op, 0u);
  EXPECT_EQ(json_of(frames[0]), (Json{{"v", 1}, {"client_id", "123456789012345678"}}));
  const Json set = json_of(frames[1]);
  EXPECT_EQ(frames[1].op, 1u);
  EXPECT_EQ(set["cmd"], "SET_ACTIVITY");
  EXPECT_EQ(set["args"]["pid"], 4242);
  const Json& activity = set["args"]["activity"];
  EXPECT_EQ(activity["details"], "Song a");
  EXPECT_EQ(activity["state"], "Artist");
  // 1800000000 s less the 20 s played gives a start of 1799999980000 ms; of the song's 200 s, 180
  // are left for the end below.
  EXPECT_EQ(activity["timestamps"]["start"], (now - 20) * 1000) << "elapsed";
  EXPECT_EQ(activity["timestamps"]["end"], (now + 180) * 1000) << "remaining";
  EXPECT_EQ(activity["assets"]["large_image"], "https://art.example/a.jpg");
  EXPECT_FALSE(json_of(frames[2])["args"].contains("activity")) << "cleared on pause";
  EXPECT_FALSE(json_of(frames[3])["args"].contains("activity")) << "cleared when turned off";
  EXPECT_EQ(client.connections(), 1);
}

TEST_F(ChatPresenceFixture, FindsTheFlatpakClientsSocket) {
  // Number 3, with no socket 0 to 2 beside it, shows that the search goes past the first name.
  FakeChatClient client(runtime_dir / "app" / "com.discordapp.Discord" / "discord-ipc-3", Peer::Ready);
  report("a", true);
  ASSERT_EQ(client.frames().size(), 2u);
  EXPECT_EQ(json_of(client.frames()[1])["args"]["activity"]["details"], "Song a");
}

TEST_F(ChatPresenceFixture, NothingWithoutASettingOrAClientAndNoCrashFromAHostileOne) {
  settings.client_id.clear();
  {
    FakeChatClient client(runtime_dir / "discord-ipc-0", Peer::Ready);
    report("a", true);
    EXPECT_EQ(client.connections(), 0) << "no identifier, no connection";
  }
  settings.client_id = "42";
  // The first fake's socket file is still there, but nothing listens on it, so connecting fails.
  report("b", true);  // no client listening
  for (const Peer peer : {Peer::InvalidClientId, Peer::Oversized, Peer::Silent}) {
    std::filesystem::remove(runtime_dir / "discord-ipc-0");
    FakeChatClient client(runtime_dir / "discord-ipc-0", peer);
    // The ids become c1, c2 and c3, a new song for each peer, so that no report passes for the
    // song going on.
    report("c" + std::to_string(static_cast<int>(peer)), true);
    EXPECT_GE(client.connections(), 1);
    EXPECT_EQ(client.frames().at(0).op, 0u);
  }
  std::filesystem::remove(runtime_dir / "discord-ipc-0");
  FakeChatClient client(runtime_dir / "discord-ipc-0", Peer::Ready);
  report("d", true);
  ASSERT_EQ(client.frames().size(), 2u) << "connects again after the hostile ones";
  EXPECT_EQ(json_of(client.frames()[1])["args"]["activity"]["details"], "Song d");
}

TEST(ChatActivity, TextsFitTheClientsLimits) {
  taskbar::NowPlaying song;
  song.track_id = "x";
  // 202 bytes, as é takes two in UTF-8; the cut to 128 falls among the a's.
  song.title = std::string(200, 'a') + "é";
  song.artist = "A";
  song.artwork_url = "http://insecure.example/a.jpg";
  const auto activity = chat_activity(song, true, 100);
  ASSERT_TRUE(activity);
  EXPECT_EQ((*activity)["details"].get<std::string>().size(), 128u);
  EXPECT_EQ((*activity)["state"], "A  ") << "at least two characters";
  EXPECT_FALSE(activity->contains("assets")) << "https artwork only";
  EXPECT_FALSE((*activity)["timestamps"].contains("end")) << "no end for an unknown length";
  // A song that is not playing yields no activity, even with its texts present.
  EXPECT_FALSE(chat_activity(song, false, 100));
}

}  // namespace
}  // namespace fenwa::presence
