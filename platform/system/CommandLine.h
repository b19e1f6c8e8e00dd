#pragma once

// Command lines as Windows programs see them: one text, split into arguments by the rules
// of the Windows runtime, so that a command written for Windows runs here as an argument
// vector and never passes through a shell.

#include <string>
#include <string_view>
#include <vector>

namespace win {

// The program's name ends at the first blank or tab, or, when it begins with a double quote,
// at the next one (no backslash rules there). Behind it, blanks and tabs separate arguments;
// double quotes group; 2n backslashes before a quote give n and the quote groups, 2n+1 give n
// and a literal quote; other backslashes are literal; "" inside a quoted part is a literal
// quote. An empty or blank line gives no arguments at all.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

// The text behind the program's name and the blanks and tabs after it, unchanged; what a
// program takes as its argument text.
std::string CommandLineArguments(std::string_view commandLine);

// The inverse of CommandLineToArgv: each argument quoted only when it needs to be.
std::string BuildCommandLine(const std::vector<std::string>& arguments);

// The running process's command line, built from its argument vector.
std::string GetCommandLine();

} // namespace win
