#pragma once

// The printer product's port monitor "ZINTOR Monitor" and the configuration of its port
// "ZINTORPORT", which runs the product's converter on each job.

#include <string>

namespace setup {

struct InstallRoad;

// The port's "Arguments": the response file beside the running program, quoted so that a
// folder with blanks stays one argument, then the converter's fixed options.
std::string PortArguments(const std::string& setupDir);

// False when the install road stops here (no administrative rights).
bool RegisterMonitorAndPort(const InstallRoad& road);

} // namespace setup
