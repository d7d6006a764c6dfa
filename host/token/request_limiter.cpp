#include "host/token/request_limiter.h"

namespace fenwa {

RequestLimiter::RequestLimiter(unsigned per_minute, Clock clock) : per_minute_(per_minute), clock_(std::move(clock)) {}

bool RequestLimiter::allow(const std::string& address) {
  if (per_minute_ == 0) return true;
  const std::int64_t minute = clock_() / 60;
  std::lock_guard lock(mutex_);
  if (minute != window_) {
    // A new window: the old counts go, so the table holds one minute's addresses at most.
    window_ = minute;
    counts_.clear();
  }
  unsigned& count = counts_[address];
  if (count >= per_minute_) return false;
  ++count;
  return true;
}

std::int64_t RequestLimiter::retry_after() const { return 60 - clock_() % 60; }

}  // namespace fenwa
