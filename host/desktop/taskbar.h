#pragma once
// The media buttons, platform-neutral: the process-wide playback flags the UI
// reports, the three-button model built from them, the refresh that hands the
// model to the platform's backend (taskbar_backend.h), and the mapping of a
// pressed button to the "taskbar-media-action" event.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/desktop/taskbar_icons.h"
#include "host/shell/shell.h"

namespace fenwa::taskbar {

class MediaButtonsBackend;

// Process-wide, both false until the UI reports its state.
struct Flags {
  bool playing = false;
  bool has_track = false;
};
void store_flags(Flags flags);
Flags current_flags();

inline constexpr int kPreviousButton = 1001;
inline constexpr int kPlayPauseButton = 1002;
inline constexpr int kNextButton = 1003;

struct ThumbButton {
  int id = 0;
  IconKind icon = IconKind::Play;
  std::string tooltip;  // UTF-8
  bool enabled = false;
};

// The three buttons, always in the order previous, play/pause, next, with the
// flags they were built from.
struct ThumbButtons {
  Flags flags;
  std::array<ThumbButton, 3> buttons;
};
ThumbButtons build_thumb_buttons(Flags flags);

// The event payload of button `id`, or nothing for an id that is not one of
// the three.
std::optional<std::string_view> action_for_button(int id);

// Installs the platform's media buttons for the application `app` (the set-up
// step calls this on the main thread; nothing happens without a `main`
// window) and shows the current state.
void install_media_buttons(Shell& app);
// The same with a given backend.
void install_media_buttons(Shell& app, std::unique_ptr<MediaButtonsBackend> backend);

// Hands the buttons built from the current flags to the backend: adds them
// when `force` is set or they were not added yet, else updates them. Main
// thread only; every failure is silent and retried at the next refresh.
void refresh_thumb_buttons(bool force);

// A press of button `id` reported by the backend: emits "taskbar-media-action"
// with the button's payload to the application's web views. Ids other than
// the three, and presses before installation, emit nothing.
void press_button(int id);

}  // namespace fenwa::taskbar
