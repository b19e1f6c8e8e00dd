#pragma once

// Runs part of a test in a forked child process, with a bound on every wait for it.

#include <chrono>
#include <functional>
#include <sys/types.h>
#include <vector>

namespace zq::test {

// The child runs `body` and ends with its result (2 when it throws), without running the
// parent's exit handlers.
pid_t startChild(const std::function<int()>& body);

// The child's exit code; -1 when it did not end within `bound` (it is killed then) or was
// killed by a signal.
int waitChild(pid_t child, std::chrono::milliseconds bound);

// Runs body(0) ... body(count - 1) in as many children, let go at the same moment so that
// they contend, and returns their exit codes as waitChild gives them.
std::vector<int> runTogether(int count, const std::function<int(int)>& body,
                             std::chrono::milliseconds bound);

// Has `writers` processes write at the same time, each calling write(writer, i) for i below
// `writes`, then counts the writes that kept(writer, i) does not find. A writer whose write
// fails counts all its writes as lost.
int lostConcurrentWrites(int writers, int writes, const std::function<bool(int, int)>& write,
                         const std::function<bool(int, int)>& kept);

} // namespace zq::test
