#pragma once
// The mini player: a small window above the others with its own view of the
// entry page, showing what the main window's page plays and carrying the
// presses of its buttons back to it. Playback stays in the main page; the host
// relays between the two and keeps the latest state for a mini page that has
// just loaded. The window's position is kept in window_state.json of the
// roaming config folder. Main thread only.
#include <string>

#include "host/command_table.h"
#include "host/json.h"
#include "host/shell/kv_store.h"
#include "host/shell/window_config.h"

namespace fenwa {

struct AppState;

inline constexpr const char* kMiniPlayerLabel = "mini";
// The main page's now-playing state, as it published it.
inline constexpr const char* kMiniPlayerStateEvent = "mini-player-state";
// A button pressed in the mini player: "previous", "toggle-play" or "next".
inline constexpr const char* kMiniPlayerActionEvent = "mini-player-action";

WindowConfig mini_player_window_config();

class MiniPlayer {
 public:
  explicit MiniPlayer(KvStores& stores) : stores_(stores) {}
  MiniPlayer(const MiniPlayer&) = delete;
  MiniPlayer& operator=(const MiniPlayer&) = delete;

  // Creates the window on first use, at its kept position, then shows and raises it.
  void open(AppState& app);
  // Keeps the window's position and hides it; the music plays on.
  void close(Shell& shell);
  // Keeps `state` and sends it to the pages.
  void publish(Shell& shell, Json state);
  // The state last published, or null.
  const Json& state() const { return state_; }

 private:
  void on_event(AppState& app, WindowEvent event);
  void keep_position(Shell& shell);

  KvStores& stores_;
  Json state_ = nullptr;
  bool write_scheduled_ = false;
};

// Adds the mini_player_* commands; `mini_player` must outlive the table.
void add_mini_player_commands(CommandTable& table, MiniPlayer& mini_player);

}  // namespace fenwa
