#pragma once
// The host's asynchronous runtime: worker threads for async commands and timers,
// and a separate pool for blocking work (file and network I/O of long tasks).
#include <asio/io_context.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/thread_pool.hpp>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace fenwa {

class Runtime {
 public:
  explicit Runtime(unsigned workers = 2, unsigned blocking_threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs `task` on a worker thread.
  void spawn(std::function<void()> task);
  // Runs `task` on the pool for blocking work.
  void spawn_blocking(std::function<void()> task);
  // Runs `work` on the pool for blocking work and waits for its result (or
  // rethrows its exception). For async command bodies, never the main thread.
  template <typename Work>
  auto run_blocking(Work work) -> decltype(work()) {
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto result = task->get_future();
    spawn_blocking([task] { (*task)(); });
    return result.get();
  }
  // Runs `task` on a worker thread once `delay` has passed.
  void spawn_after(std::chrono::milliseconds delay, std::function<void()> task);

  asio::io_context& context() { return io_; }

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;
  asio::thread_pool blocking_;
  std::vector<std::thread> threads_;
};

}  // namespace fenwa
