#pragma once
// What plays, shown in the user's chat client over its local IPC socket:
// after the handshake with the user's client identifier, the activity (song,
// artist, elapsed and remaining time, the artwork's address), cleared on
// pause. Off until the user turns it on and gives an identifier. The main
// thread reports; a pool thread talks to the socket, sending only the latest
// state, so a slow or hostile client never holds back the player.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "host/desktop/chat_ipc.h"
#include "host/desktop/taskbar.h"
#include "host/json.h"

namespace fenwa::presence {

struct ChatSettings {
  bool enabled = false;
  std::string client_id;
};

// The activity of `song` (nullopt: none, which clears it), `now` in Unix seconds.
std::optional<Json> chat_activity(const taskbar::NowPlaying& song, bool playing, std::int64_t now);

class ChatPresence : public std::enable_shared_from_this<ChatPresence> {
 public:
  using Task = std::function<void()>;
  struct Hooks {
    std::function<void(Task)> blocking;
    std::function<std::unique_ptr<ChatIpcConnection>()> connect = connect_chat_ipc;
    std::function<ChatSettings()> settings;
    std::function<std::int64_t()> wall_now;
    std::int64_t pid = 0;
  };

  static std::shared_ptr<ChatPresence> make(Hooks hooks);

  // Main thread.
  void on_playback(const taskbar::NowPlaying& song, bool playing);
  // After the settings changed: sends the current state again (or clears it and disconnects).
  void refresh();

 private:
  explicit ChatPresence(Hooks hooks) : hooks_(std::move(hooks)) {}
  void pump();
  // The connection after a handshake with `client_id`, or nullptr.
  bool ensure_connected(const std::string& client_id);
  bool send_activity(const std::optional<Json>& activity);

  Hooks hooks_;
  // Main thread: what was reported last.
  std::optional<Json> reported_;
  bool reported_once_ = false;

  std::mutex mutex_;
  std::optional<Json> wanted_;  // the activity to show (guarded)
  std::uint64_t wanted_version_ = 0;
  bool pumping_ = false;
  // The pump's own (one pump at a time).
  std::unique_ptr<ChatIpcConnection> connection_;
  std::string connected_id_;
  std::uint64_t sent_version_ = 0;
  std::uint64_t nonce_ = 0;
};

}  // namespace fenwa::presence
