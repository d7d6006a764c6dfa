/*
 * Pumps Qt's event queue in short rounds on the calling thread, testing the condition before each
 * round and once more after the last one.
 */
#include <QCoreApplication>

#include <thread>

#include "host/tests/shell_contract/event_loop.h"

namespace fenwa::testing {

bool run_events_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

}  // namespace fenwa::testing
