/*
 * Holds the process's playback state and passes it on to the platform backend and the observers,
 * while requests and presses from the backend come back as events on the shell. The flags are
 * atomics; the backend, the last song and the observers sit in one main-thread state object. A
 * refresh prepares the backend first, then adds the buttons, and updates them once they were
 * added. A song report goes to the observers before the backend. Until an install has set the
 * shell, requests and presses do nothing.
 */
#include "host/desktop/taskbar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>
#include <vector>

#include "host/desktop/taskbar_backend.h"

namespace fenwa::taskbar {
namespace {

std::atomic<bool> g_playing{false};
std::atomic<bool> g_has_track{false};
std::atomic<bool> g_quitting{false};

// The installed buttons; used on the main thread only.
struct TaskbarState {
  Shell* app = nullptr;
  std::unique_ptr<MediaButtonsBackend> backend;
  bool prepared = false;
  bool buttons_added = false;
  NowPlaying song;
  std::vector<PlaybackObserver> observers;
  bool observed_playing = false;  // as the observers were told last
};

TaskbarState& state() {
  static TaskbarState instance;
  return instance;
}

}  // namespace

void store_flags(Flags flags) {
  g_playing.store(flags.playing);
  g_has_track.store(flags.has_track);
}

Flags current_flags() { return {g_playing.load(), g_has_track.load()}; }

ThumbButtons build_thumb_buttons(Flags flags) {
  const bool enabled = flags.has_track;
  return {flags,
          {{{kPreviousButton, IconKind::Previous, "上一首", enabled},
            {kPlayPauseButton, flags.playing ? IconKind::Pause : IconKind::Play, flags.playing ? "暂停" : "播放",
             enabled},
            {kNextButton, IconKind::Next, "下一首", enabled}}}};
}

std::optional<std::string_view> action_for_button(int id) {
  switch (id) {
    case kPreviousButton: return "previous";
    case kPlayPauseButton: return "toggle-play";
    case kNextButton: return "next";
    default: return std::nullopt;
  }
}

void install_media_buttons(Shell& app) {
  if (!app.has_window("main")) return;
  install_media_buttons(app, make_platform_media_buttons());
}

void install_media_buttons(Shell& app, std::unique_ptr<MediaButtonsBackend> backend) {
  TaskbarState& s = state();
  // The old backend is destroyed while `app` still names the shell it was installed with.
  // Observers are not cleared, so they stay registered across a second install.
  s.backend.reset();
  s.app = &app;
  s.backend = std::move(backend);
  s.prepared = false;
  s.buttons_added = false;
  s.song = {};
  g_quitting.store(false);
  refresh_thumb_buttons(false);
}

void refresh_thumb_buttons(bool force) {
  TaskbarState& s = state();
  if (!s.backend) return;
  if (!s.prepared) {
    // A failed prepare leaves `prepared` false, so the buttons are not touched and the next
    // refresh starts here again.
    if (!s.backend->prepare()) return;
    s.prepared = true;
  }
  const ThumbButtons buttons = build_thumb_buttons(current_flags());
  if (force || !s.buttons_added) {
    if (s.backend->add_buttons(buttons)) s.buttons_added = true;
  } else {
    s.backend->update_buttons(buttons);
  }
}

double position_at(const NowPlaying& song, bool playing, std::chrono::steady_clock::time_point now) {
  double position = song.position;
  // A playing song reported at 178 s and asked about 5 s later is at 183; with a duration of 180
  // that is cut to 180, with an unknown one (0) it stays 183.
  if (playing && now > song.reported) position += std::chrono::duration<double>(now - song.reported).count();
  if (song.duration > 0) position = std::min(position, song.duration);
  return std::max(position, 0.0);
}

void report_now_playing(NowPlaying song) {
  TaskbarState& s = state();
  // Must run before the new song replaces the old one. A playing song last reported at 30 s is
  // expected at 40 ten seconds later: a report of 40.4 is normal progress, one of 55 is a seek.
  const bool seeked = !song.track_id.empty() && song.track_id == s.song.track_id &&
                      std::abs(song.position - position_at(s.song, current_flags().playing, song.reported)) >
                          kSeekJumpSeconds;
  s.song = std::move(song);
  notify_playback_observers();
  if (!s.backend) return;
  if (!s.buttons_added) refresh_thumb_buttons(false);
  if (s.prepared) s.backend->update_now_playing(s.song, seeked);
}

void add_playback_observer(PlaybackObserver observer) { state().observers.push_back(std::move(observer)); }

void notify_playback_observers() {
  TaskbarState& s = state();
  const bool playing = current_flags().playing;
  // A flags report carries no position: the song's runs on by the clock as it played until now.
  NowPlaying song = s.song;
  const auto now = std::chrono::steady_clock::now();
  // The old flag decides here: at a pause 10 s after a report of 30 s it gives 40, where the new
  // flag would drop those 10 s.
  song.position = position_at(s.song, s.observed_playing, now);
  song.reported = now;
  s.observed_playing = playing;
  for (const PlaybackObserver& observer : s.observers) observer(song, playing);
}

void request_seek(double seconds) {
  if (Shell* app = state().app) app->emit("media-seek", seconds);
}

void request_volume(double volume) {
  if (Shell* app = state().app) app->emit("media-volume", std::clamp(volume, 0.0, 1.0));
}

void raise_main_window() {
  if (Shell* app = state().app) app->show("main");
}

void quit_application() {
  Shell* app = state().app;
  if (!app) return;
  // Set before the close, so whatever the close runs already sees quit_requested() as true.
  g_quitting.store(true);
  app->close("main");
}

bool quit_requested() { return g_quitting.load(); }

void press_button(int id) {
  const auto action = action_for_button(id);
  Shell* app = state().app;
  if (!action || !app) return;
  app->emit("taskbar-media-action", std::string(*action));
}

}  // namespace fenwa::taskbar
