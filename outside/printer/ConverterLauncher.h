#pragma once

// The product's converter on this machine: a stand-in for the Windows console Ghostscript
// that hands its arguments to the host's Ghostscript, with the Windows paths in them mapped
// to host paths.

#include <string>
#include <vector>

namespace zq::printer {

inline constexpr const char* kHostGhostscript = "/usr/bin/gs";

// A drive path ("C:\...", "@C:\..." for a response file, "-sOutputFile=C:\...") is mapped;
// every other argument passes unchanged. A drive path on no drive of the machine throws
// win::UnmappedPath.
std::string mapConverterArgument(const std::string& arg);
std::vector<std::string> mapConverterArguments(const std::vector<std::string>& args);

} // namespace zq::printer
