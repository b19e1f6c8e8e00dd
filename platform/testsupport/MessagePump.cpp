/*
 * Polls `done` between short waits on the message loop. The check comes before the deadline, so a
 * condition met at the limit still counts.
 */
#include "testsupport/MessagePump.h"

#include "msgloop/MessageLoop.h"

namespace zq::test {

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        win::WaitMessage(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace zq::test
