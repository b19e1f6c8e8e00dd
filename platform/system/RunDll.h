#pragma once

// The two rundll32 command lines the system uses, which have no program on this machine and
// are carried out by the shell calls instead.

#include <optional>
#include <string>
#include <string_view>

namespace win::host {

// Nothing when the line is not a rundll32 line; otherwise whether it was carried out
// (an unknown entry point is not).
std::optional<bool> runRunDllLine(std::string_view commandLine);

} // namespace win::host
