#pragma once
// The window backend's event loop, run from a test: the toolkit opened once
// for the process, and its events handled until a condition holds.
#include <chrono>
#include <functional>

namespace fenwa::testing {

// Handles the toolkit's events until `done` answers true or `limit` has
// passed; answers `done()` at the end.
bool run_events_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace fenwa::testing
