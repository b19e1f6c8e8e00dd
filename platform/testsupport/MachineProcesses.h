#pragma once

// The processes that run on a test's machine: every process but the caller whose environment
// names the machine's folder in ZQ_MACHINE (they inherit it from whoever started them).

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zq::test {

std::vector<pid_t> MachineProcesses(const std::filesystem::path& machine);
// Only those whose command line holds `named`.
std::vector<pid_t> MachineProcesses(const std::filesystem::path& machine, const std::string& named);

} // namespace zq::test
