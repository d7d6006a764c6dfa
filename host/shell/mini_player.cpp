/*
 * Relays between the main page and the mini window, and remembers where that window stood.
 * Publishing stores the state and emits it as an event, so a page that loads later can ask for the
 * stored copy; a button press is only passed on as an event. The commands run on the main thread,
 * which is why the members have no lock. The position is read when the window is created, and
 * written on closing and after moves or resizes.
 */
#include "host/shell/mini_player.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <limits>

#include "host/app_state.h"

namespace fenwa {
namespace {

constexpr const char* kPositionFile = "window_state.json";
constexpr const char* kPositionKey = "miniPlayer";
// Moves while dragging come in bursts: the position is written once they pause.
constexpr std::chrono::milliseconds kPositionWriteDelay{500};

// A missing member arrives here as null and is refused, as is 12.5. The range check keeps the
// later conversion to int from cutting off a value such as 3000000000.
bool is_coordinate(const Json& value) {
  return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
         value.get<std::int64_t>() <= std::numeric_limits<int>::max();
}

}  // namespace

WindowConfig mini_player_window_config() {
  WindowConfig config{kMiniPlayerLabel, "Fenwa Mini Player", "/index.html?window=mini", {360, 84}, WindowSize{360, 84},
                      false, false, true};
  config.always_on_top = true;
  return config;
}

void MiniPlayer::open(AppState& app) {
  Shell& shell = *app.shell;
  if (!shell.has_window(kMiniPlayerLabel)) {
    shell.create_window(mini_player_window_config());
    try {
      stores_.load(kPositionFile);
      for (const auto& entry : stores_.entries(kPositionFile)) {
        const Json& at = entry[1];
        // is_object comes before the lookups because value() throws on anything but an object.
        if (entry[0] == kPositionKey && at.is_object() && is_coordinate(at.value("x", Json())) &&
            is_coordinate(at.value("y", Json()))) {
          shell.set_position(kMiniPlayerLabel, {at["x"].get<int>(), at["y"].get<int>()});
        }
      }
    } catch (const std::exception&) {
      // No kept position: the window opens where the desktop puts it.
    }
    // Registered only along with a new window, so reopening a hidden one does not add a second
    // handler. The handler keeps `this` and `app`, so both must outlive the window.
    shell.on_window_event(kMiniPlayerLabel, [this, &app](WindowEvent event) { on_event(app, event); });
  }
  shell.show(kMiniPlayerLabel);
}

void MiniPlayer::close(Shell& shell) {
  if (!shell.has_window(kMiniPlayerLabel)) return;
  keep_position(shell);
  shell.hide(kMiniPlayerLabel);
}

void MiniPlayer::publish(Shell& shell, Json state) {
  state_ = std::move(state);
  shell.emit(kMiniPlayerStateEvent, state_);
}

void MiniPlayer::on_event(AppState& app, WindowEvent event) {
  switch (event) {
    case WindowEvent::Resized:
    case WindowEvent::Moved:
      // The first event of a burst schedules the write and the others return here. With moves at 0
      // and 300 ms there is one write, about 500 ms after the first, and it reads the position at
      // that moment. The delayed task goes back to the main thread because the stores and the flag
      // are used only there.
      if (write_scheduled_) return;
      write_scheduled_ = true;
      app.runtime->spawn_after(kPositionWriteDelay, [this, &app] {
        app.shell->post_to_main([this, &app] {
          write_scheduled_ = false;
          keep_position(*app.shell);
        });
      });
      return;
    case WindowEvent::CloseRequested:
      // Closed as its own close button does: hidden, so that it opens again
      // at once where it was.
      close(*app.shell);
      return;
    case WindowEvent::Destroyed:
      return;
  }
}

void MiniPlayer::keep_position(Shell& shell) {
  const auto position = shell.outer_position(kMiniPlayerLabel);
  if (!position) return;
  try {
    // Loaded again before the change so that saving keeps the file's other keys.
    stores_.load(kPositionFile);
    stores_.set(kPositionFile, kPositionKey, {{"x", position->x}, {"y", position->y}});
    stores_.save(kPositionFile);
  } catch (const std::exception&) {
    // The position is not kept; the window still works.
  }
}

void add_mini_player_commands(CommandTable& table, MiniPlayer& mini_player) {
  table.add({"mini_player_open", Runs::Main, {}, [&mini_player](const Json&, CallContext& context) -> Json {
               mini_player.open(context.app);
               return nullptr;
             }});
  table.add({"mini_player_close", Runs::Main, {}, [&mini_player](const Json&, CallContext& context) -> Json {
               mini_player.close(*context.app.shell);
               return nullptr;
             }});
  table.add({"mini_player_return", Runs::Main, {}, [&mini_player](const Json&, CallContext& context) -> Json {
               // The main window is shown before the mini player is hidden, so there is no moment
               // with neither on screen.
               context.app.shell->show("main");
               mini_player.close(*context.app.shell);
               return nullptr;
             }});
  table.add({"mini_player_publish", Runs::Main, {{"state", arg::object()}},
             [&mini_player](const Json& args, CallContext& context) -> Json {
               mini_player.publish(*context.app.shell, args["state"]);
               return nullptr;
             }});
  table.add({"mini_player_state", Runs::Main, {},
             [&mini_player](const Json&, CallContext&) -> Json { return mini_player.state(); }});
  table.add({"mini_player_press", Runs::Main, {{"action", arg::string()}}, [](const Json& args, CallContext& context) -> Json {
               const std::string action = args["action"];
               // Checked before emitting, so the main page receives only these three actions.
               if (action != "previous" && action != "toggle-play" && action != "next") {
                 throw CommandError("未知的迷你播放器操作: " + action);
               }
               context.app.shell->emit(kMiniPlayerActionEvent, action);
               return nullptr;
             }});
}

}  // namespace fenwa
