#include "host/runtime.h"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <memory>

namespace fenwa {
Runtime::Runtime(unsigned workers, unsigned blocking_threads)
    : guard_(asio::make_work_guard(io_)), blocking_limit_(blocking_threads == 0 ? 1 : blocking_threads) {
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() {
  guard_.reset();
  io_.stop();
  for (auto& thread : threads_) thread.join();
  {
    std::lock_guard lock(blocking_mutex_);
    stopping_ = true;
  }
  blocking_wake_.notify_all();
  // Queued tasks still run: an async command waiting there answers.
  for (auto& thread : blocking_threads_) thread.join();
}

void Runtime::spawn(std::function<void()> task) { asio::post(io_, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) {
  std::lock_guard lock(blocking_mutex_);
  blocking_queue_.push_back(std::move(task));
  // No new thread once the runtime stops: the ones there drain the queue.
  if (blocking_idle_ >= blocking_queue_.size() || blocking_threads_.size() >= blocking_limit_ || stopping_) {
    blocking_wake_.notify_one();
    return;
  }
  blocking_threads_.emplace_back([this] { blocking_loop(); });
}

void Runtime::blocking_loop() {
  std::unique_lock lock(blocking_mutex_);
  for (;;) {
    ++blocking_idle_;
    blocking_wake_.wait(lock, [this] { return stopping_ || !blocking_queue_.empty(); });
    --blocking_idle_;
    if (blocking_queue_.empty()) return;  // stopping, nothing left
    std::function<void()> task = std::move(blocking_queue_.front());
    blocking_queue_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // its captures go before the lock is taken again
    lock.lock();
  }
}

void Runtime::spawn_after(std::chrono::milliseconds delay, std::function<void()> task) {
  auto timer = std::make_shared<asio::steady_timer>(io_, delay);
  timer->async_wait([timer, task = std::move(task)](const std::error_code& error) {
    if (!error) task();
  });
}

}  // namespace fenwa
