// Processor time the server spends in the end-of-job wait, per job. Each job is reported
// done by a timer after a fixed time, as the end-process program would; prints the wall and
// processor time per job. Usage: routes_wait_benchmark [jobs] [milliseconds per job]

#include "routes/EndOfJobWait.h"
#include "routes/testing/FakeEndProcess.h"
#include "routes/testing/TestRouteHost.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
    const int jobs = argc > 1 ? std::stoi(argv[1]) : 5;
    const int jobMs = argc > 2 ? std::stoi(argv[2]) : 500;

    zq::fake::TestRouteHost host;
    zq::fake::FakeEndProcess endProcess(zq::fake::FakeEndProcess::Cue::AfterDelay,
                                        std::chrono::milliseconds(jobMs));
    double cpuSeconds = 0;
    double wallSeconds = 0;
    for (int i = 0; i < jobs; ++i) {
        host.registry->WriteValue("EndConvert", "FALSE", "");
        endProcess.JobPrinted();
        zintor::PendingError pending;
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        zintor::WaitEndConvert(host, pending);
        cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    std::printf("end-of-job wait: %d jobs of %d ms\n", jobs, jobMs);
    std::printf("  wall time per job:      %8.1f ms\n", 1000.0 * wallSeconds / jobs);
    std::printf("  processor time per job: %8.1f ms (%.1f %% of the wait)\n",
                1000.0 * cpuSeconds / jobs,
                wallSeconds > 0 ? 100.0 * cpuSeconds / wallSeconds : 0.0);
    return 0;
}
