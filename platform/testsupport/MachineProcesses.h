#pragma once

// The processes that run on a test's machine: every process but the caller whose environment
// names the machine's folder in ZQ_MACHINE (they inherit it from whoever started them).

#include <filesystem>
#include <sys/types.h>
#include <vector>

namespace zq::test {

std::vector<pid_t> MachineProcesses(const std::filesystem::path& machine);

} // namespace zq::test
