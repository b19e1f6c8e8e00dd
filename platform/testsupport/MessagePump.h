#pragma once

#include <chrono>
#include <functional>

namespace zq::test {

// Serves the thread's message loop (calls, events, timers) until `done` holds or `limit`
// has passed; whether it holds then.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace zq::test
