/*
 * Adds up how long the current song has been heard and decides once per play when it counts.
 * report() first settles the old play up to now, then starts a new play or continues the current
 * one; check() and due_in() let a timer catch the counting moment between reports. Listening time
 * is `listened_` plus the stretch running since `since_`.
 */
#include "host/scrobble/play_tracker.h"

#include <algorithm>
#include <cmath>

namespace fenwa::scrobble {
namespace {

// A report of the same song back at its start, after this much of it was
// heard, is the song played again (repeat one).
constexpr double kRestartBefore = 2;
constexpr double kRestartAfter = 10;

}  // namespace

std::optional<double> counting_point(double duration) {
  // Written as a negation so that NaN is turned away too. A 200 s song counts at 100, a 600 s song
  // at 240, and one of exactly 30 s never.
  if (!(duration > kMinCountedLength)) return std::nullopt;
  return std::min(duration / 2, kCountAfterAtMost);
}

double PlayTracker::listened_at(SteadyTime now) const {
  double total = listened_;
  if (since_ && now > *since_) total += std::chrono::duration<double>(now - *since_).count();
  return total;
}

PlayTracker::Changes PlayTracker::report(const PlaybackReport& report, SteadyTime now, std::int64_t wall_now) {
  Changes changes;
  // Has to run before the state changes: the old song may have reached its point since the last
  // report, and the reset below would lose it.
  if (auto counted = check(now)) changes.counted = std::move(counted);
  const bool same_song = play_ && !report.track_id.empty() && play_->track_id == report.track_id;
  // Where playback would stand without a jump: last reported at 175 and playing for 5 s gives 180.
  double expected = last_position_;
  if (since_ && now > last_report_) expected += std::chrono::duration<double>(now - last_report_).count();
  const bool restarted =
      same_song && report.position < kRestartBefore && expected > kRestartAfter && listened_at(now) > kRestartAfter;
  if (!same_song || restarted) {
    play_.reset();
    counting_point_.reset();
    announced_ = counted_ = false;
    listened_ = 0;
    since_.reset();
    if (!report.track_id.empty()) {
      play_ = Listen{report.track_id, report.title, report.artist, report.album,
                     static_cast<std::int64_t>(std::llround(report.duration)), wall_now};
      counting_point_ = counting_point(report.duration);
    }
  } else if (report.duration > 0 && !counting_point_ && !counted_) {
    // The length became known after the song started.
    play_->duration = static_cast<std::int64_t>(std::llround(report.duration));
    counting_point_ = counting_point(report.duration);
  }
  last_position_ = report.position;
  last_report_ = now;
  if (!play_) return changes;
  if (report.playing && !since_) {
    since_ = now;
  } else if (!report.playing && since_) {
    listened_ = listened_at(now);
    since_.reset();
  }
  if (report.playing && !announced_) {
    announced_ = true;
    changes.now_playing = play_;
  }
  // Needed when a late length puts the point behind the time already heard. It cannot replace a
  // play counted above, since a new play starts with 0 s heard.
  if (auto counted = check(now)) changes.counted = std::move(counted);
  return changes;
}

std::optional<Listen> PlayTracker::check(SteadyTime now) {
  if (!play_ || counted_ || !counting_point_ || listened_at(now) < *counting_point_) return std::nullopt;
  counted_ = true;
  return play_;
}

std::optional<std::chrono::milliseconds> PlayTracker::due_in(SteadyTime now) const {
  if (!play_ || counted_ || !counting_point_ || !since_) return std::nullopt;
  const double left = std::max(0.0, *counting_point_ - listened_at(now));
  // Rounded up so that the wait does not end before the point.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(left * 1000)));
}

}  // namespace fenwa::scrobble
