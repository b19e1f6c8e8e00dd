#pragma once

// The processes that run on a simulated machine: every program of the road inherits the
// machine's ZQ_MACHINE, so the processes whose environment holds it are the machine's.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zq::test {

// Those other than this process; with `named`, only those whose command line holds it.
std::vector<pid_t> machineProcesses(const std::filesystem::path& machine,
                                    const std::string& named = {});

} // namespace zq::test
