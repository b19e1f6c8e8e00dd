#pragma once

#include <chrono>
#include <functional>

namespace zq::test {

// Serves the thread's message loop (calls, events, timers) until `done` holds or `limit`
// has passed; whether it holds then. The default is generous: what another process does
// takes its time on a busy machine, and a passing wait ends as soon as `done` holds.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace zq::test
