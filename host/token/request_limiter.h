#pragma once
// A per-address request limit: at most N requests from one address in each
// minute (fixed one-minute windows). Safe to use from several threads.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace fenwa {

class RequestLimiter {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since the epoch

  // `per_minute` 0 switches the limit off.
  RequestLimiter(unsigned per_minute, Clock clock);

  // Counts one request from `address`; false when it is over the limit.
  bool allow(const std::string& address);
  // Seconds until the current window ends.
  std::int64_t retry_after() const;

 private:
  unsigned per_minute_;
  Clock clock_;
  std::mutex mutex_;
  std::int64_t window_ = -1;  // the minute the counts belong to
  std::unordered_map<std::string, unsigned> counts_;
};

}  // namespace fenwa
