#pragma once

// Line files of the machine's own (what the platform records for tests and people to read):
// each line is appended with one write, so lines of several processes never mix.

#include <string>
#include <string_view>
#include <vector>

namespace win::host {

void appendMachineLine(std::string_view fileName, std::string_view line);
std::vector<std::string> machineLines(std::string_view fileName);

} // namespace win::host
