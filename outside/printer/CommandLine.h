#pragma once

// Splitting the product's command texts into argument vectors by the Windows rules (the
// platform's CommandLineToArgv), so that they run without ever passing through a shell.

#include <string>
#include <string_view>
#include <vector>

namespace zq::printer {

// A text without a program name, such as a port's "Arguments": every element, the first
// one too, follows the argument rules.
std::vector<std::string> splitArguments(std::string_view text);

// A whole command line, such as "ProcessPDF": its first element is the program's name.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

} // namespace zq::printer
