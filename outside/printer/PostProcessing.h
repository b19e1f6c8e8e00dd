#pragma once

// The programs the product starts after a PDF: the settings' "ProcessPDF" command, and the
// opener and mail composer for "Autolaunch" and "Email".

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zq::printer {

class ProductLog;

// The host program a Windows program name stands for: its path mapped to the host, with or
// without ".exe", or a bare name looked up in PATH.
std::optional<std::filesystem::path> resolveProgram(const std::string& windowsName);

// A command line's program on the host and its arguments (Windows rules). A program name
// without quotes may hold blanks, as Windows reads such a line: the longest part of the line
// up to a blank that names an existing program is the program, the rest its arguments.
struct ResolvedCommand {
    std::string programName; // as the line spells it
    std::optional<std::filesystem::path> program;
    std::vector<std::string> arguments;
};
ResolvedCommand resolveCommandLine(const std::string& commandLine);

// Runs the command line and waits for it, within a bound. Its output goes to `output`, whose
// last line the log keeps when the command fails.
void runProcessPdf(const std::string& commandLine, const ProductLog& log,
                   const std::filesystem::path& output);

// Starts program with its arguments and does not wait; records in the log when the
// program is not there or does not start.
void startViewer(const std::string& program, const std::vector<std::string>& args,
                 const std::string& purpose, const ProductLog& log);

} // namespace zq::printer
