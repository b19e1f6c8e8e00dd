#pragma once

// The converter's argument vector for one job, built from the port's "Command" and
// "Arguments" and the settings' "Conversion Parameters".

#include <string>
#include <vector>

namespace zq::printer {

struct PortConfiguration;

// Element 0 is "Command" as the port holds it (a Windows path). "%1" in each argument
// becomes outputFile; it is replaced after splitting, so the file's name never changes how
// the line splits. The conversion parameters follow the response file ("@...") when there is
// one, so that they override what it holds, or else come first.
std::vector<std::string> converterCommand(const PortConfiguration& port,
                                          const std::string& conversionParameters,
                                          const std::string& outputFile);

} // namespace zq::printer
