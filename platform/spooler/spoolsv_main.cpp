// The spooler's process, started on demand by the spooler's calls and by starting the
// "Spooler" service.

#include "machine/Machine.h"
#include "spooler/SpoolerProcess.h"

#include <csignal>
#include <cstdlib>

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    // The machine stays the one this process was started for, also for the job programs.
    setenv(win::machine::kMachineEnvVar, win::machine::root().c_str(), 1);
    return win::spooler_detail::SpoolerProcess().run();
}
