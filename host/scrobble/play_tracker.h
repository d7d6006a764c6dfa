#pragma once
// Which plays count: from the UI's reports of the loaded song and of
// play/pause, the listening time of the current play, its "now playing"
// moment (the first time it plays) and the moment it counts as played (half
// its length or four minutes of listening, whichever comes first; songs of
// 30 s or less never count). Seeking moves no listening time. Plain logic with
// the clocks passed in; the scrobbler owns one on the main thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "host/db/scrobble_outbox.h"

namespace fenwa::scrobble {

inline constexpr double kMinCountedLength = 30;
inline constexpr double kCountAfterAtMost = 240;

// The listening time after which a song of `duration` seconds counts, or
// nullopt for a song that never counts.
std::optional<double> counting_point(double duration);

struct PlaybackReport {
  std::string track_id;  // empty: nothing loaded
  std::string title;
  std::string artist;
  std::string album;
  double duration = 0;  // seconds
  double position = 0;  // seconds, as reported
  bool playing = false;
};

class PlayTracker {
 public:
  using SteadyTime = std::chrono::steady_clock::time_point;

  struct Changes {
    std::optional<Listen> now_playing;  // a play began
    std::optional<Listen> counted;      // the current play counts from now on
  };

  // Takes a report made at `now` (`wall_now`: Unix seconds, the start of a new play).
  Changes report(const PlaybackReport& report, SteadyTime now, std::int64_t wall_now);
  // The play counted by `now` without a new report, if it did.
  std::optional<Listen> check(SteadyTime now);
  // How long until the current play counts if it goes on playing; nullopt
  // when it is paused, counted already or never counts.
  std::optional<std::chrono::milliseconds> due_in(SteadyTime now) const;

 private:
  double listened_at(SteadyTime now) const;

  std::optional<Listen> play_;  // the current play
  std::optional<double> counting_point_;
  bool announced_ = false;
  bool counted_ = false;
  double listened_ = 0;                 // seconds, up to `since`
  std::optional<SteadyTime> since_;     // playing since, while playing
  double last_position_ = 0;  // as reported at `last_report_`
  SteadyTime last_report_{};
};

}  // namespace fenwa::scrobble
