#pragma once

// The end-process program: the printer product runs it once a job's PDF is finished, and it
// tells the waiting conversion server so through the registry.

#include <string>
#include <vector>

namespace zq::endprocess {

inline constexpr const char* kServerKey = "Software\\Quenlow\\DLLs\\ZintorLib";
inline constexpr const char* kEndConvertValue = "EndConvert";

// Runs the program with its arguments (without the program's name); returns the exit code:
// 0 done, 1 the registry could not be written, 2 a wrong command line.
int run(const std::vector<std::string>& args);

} // namespace zq::endprocess
