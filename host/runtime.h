#pragma once
// The host's asynchronous runtime: worker threads for timers and short tasks,
// and a growing pool for everything that may wait (async command bodies, file
// and network I/O). A task that waits holds a pool thread, never a worker, and
// the pool starts another thread when all of its threads are busy, so one slow
// service cannot hold back commands that do not need it.
#include <asio/io_context.hpp>
#include <asio/executor_work_guard.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fenwa {

class Runtime {
 public:
  // `blocking_threads` is the most threads the pool for blocking work starts;
  // tasks beyond it wait for a free one.
  explicit Runtime(unsigned workers = 2, unsigned blocking_threads = 64);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread. For short tasks that never wait.
  void spawn(std::function<void()> task);
  // Runs `task` on the pool for blocking work: on an idle pool thread, else on
  // a new one.
  void spawn_blocking(std::function<void()> task);
  // Runs `task` on a worker thread once `delay` has passed.
  void spawn_after(std::chrono::milliseconds delay, std::function<void()> task);

  asio::io_context& context() { return io_; }

 private:
  void blocking_loop();

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  std::vector<std::thread> threads_;

  const unsigned blocking_limit_;
  std::mutex blocking_mutex_;
  std::condition_variable blocking_wake_;
  std::deque<std::function<void()>> blocking_queue_;
  unsigned blocking_idle_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> blocking_threads_;
};

}  // namespace fenwa
