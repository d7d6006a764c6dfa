#pragma once
// The media buttons, platform-neutral: the process-wide playback flags the UI
// reports, the three-button model built from them, the refresh that hands the
// model to the platform's backend (taskbar_backend.h), and the mapping of a
// pressed button to the "taskbar-media-action" event.
#include <array>
#include <chrono>
#include <functional>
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

// What the UI reports of the loaded song for the desktop's media controls
// (update_now_playing). Main thread only.
struct NowPlaying {
  std::string track_id;  // empty: nothing loaded
  std::string title;
  std::string artist;
  std::string album;
  std::string artwork_url;
  double duration = 0;  // seconds; 0 when unknown
  double position = 0;  // seconds, at `reported`
  bool can_go_next = false;
  bool can_go_previous = false;
  double volume = 1;  // 0 to 1
  std::chrono::steady_clock::time_point reported{};
};

// The position at `now`: the last report plus the time since while playing,
// within the song's length when it is known.
double position_at(const NowPlaying& song, bool playing, std::chrono::steady_clock::time_point now);

// A report that puts the same song more than this away from where it was
// expected to be is a seek.
inline constexpr double kSeekJumpSeconds = 1.0;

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

// Hands the UI's report of the loaded song to the backend (after the
// buttons, when it has none yet), telling it whether the report is a seek.
// Main thread only.
void report_now_playing(NowPlaying song);

// Observers of playback (scrobbling, notifications, chat presence): told, on
// the main thread, of every report of the loaded song and of every report of
// play/pause, with the song (its position as of now) and whether it plays.
using PlaybackObserver = std::function<void(const NowPlaying& song, bool playing)>;
void add_playback_observer(PlaybackObserver observer);
// Tells the observers of the current song and flags (after a flags report).
void notify_playback_observers();

// Requests of the desktop's media controls, reported by the backend: emit
// "media-seek" (the position in seconds) or "media-volume" (0 to 1) to the
// application's web views, or show the main window. Nothing before installation.
void request_seek(double seconds);
void request_volume(double volume);
void raise_main_window();
// Quit: closes the main window, which ends Fenwa as its own close button does,
// also where that button only hides the window (quit_requested answers true).
void quit_application();
bool quit_requested();

// A press of button `id` reported by the backend: emits "taskbar-media-action"
// with the button's payload to the application's web views. Ids other than
// the three, and presses before installation, emit nothing.
void press_button(int id);

}  // namespace fenwa::taskbar
