#include "system/ChildReport.h"

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace win::host {

void reportSetUpDone(int pipe) noexcept {
    const int done = 0;
    if (write(pipe, &done, sizeof done) != sizeof done)
        _exit(127);
}

void reportFailureAndExit(int pipe, int error) noexcept {
    const int reported = error != 0 ? error : ECHILD;
    [[maybe_unused]] auto written = write(pipe, &reported, sizeof reported);
    _exit(127);
}

int readChildReport(int pipe) {
    int report[2] = {};
    std::size_t got = 0;
    while (got < sizeof report) {
        const ssize_t n = read(pipe, reinterpret_cast<char*>(report) + got, sizeof report - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    const std::size_t words = got / sizeof(int);
    const bool whole = got % sizeof(int) == 0;
    if (words >= 1 && report[0] != 0)
        return report[0];
    if (words == 1 && whole)
        return 0;
    if (words == 2 && report[1] != 0)
        return report[1];
    return ECHILD;
}

} // namespace win::host
