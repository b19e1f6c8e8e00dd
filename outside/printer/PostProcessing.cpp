#include "printer/PostProcessing.h"

#include "files/Files.h"
#include "machine/AsciiCase.h"
#include "printer/ChildProcess.h"
#include "printer/CommandLine.h"
#include "printer/ProductLog.h"

#include <fstream>
#include <unistd.h>

namespace zq::printer {

namespace {

// A post-processing program that never ends must not hold the printer's queue for good.
constexpr std::chrono::seconds kProcessPdfLimit{60};

bool isProgramFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

bool endsWithExe(const std::string& name) {
    return win::endsWithIgnoringCase(name, ".exe");
}

// ": " and the last line a program wrote, or "" when it wrote nothing.
std::string lastLineOf(const std::filesystem::path& output) {
    std::ifstream in(output);
    std::string last;
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            last = line;
    }
    return last.empty() ? "" : ": " + last;
}

} // namespace

std::optional<std::filesystem::path> resolveProgram(const std::string& windowsName) {
    if (windowsName.empty())
        return std::nullopt;
    std::vector<std::string> names{windowsName};
    if (endsWithExe(windowsName))
        names.push_back(windowsName.substr(0, windowsName.size() - 4));
    bool hasFolder = windowsName.find_first_of("\\/:") != std::string::npos;
    for (const auto& name : names) {
        if (hasFolder) {
            if (auto host = win::HostPath(name); host && isProgramFile(*host))
                return host;
        } else if (auto found = findProgram(name)) {
            return found;
        }
    }
    return std::nullopt;
}

ResolvedCommand resolveCommandLine(const std::string& commandLine) {
    ResolvedCommand command;
    const std::size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos)
        return command;
    const std::string line = commandLine.substr(start);
    if (line.front() != '"') {
        // Each end of the name that Windows would try, the longest first.
        auto blank = [](char c) { return c == ' ' || c == '\t'; };
        std::vector<std::size_t> ends{line.size()};
        for (std::size_t i = line.size() - 1; i > 0; --i)
            if (blank(line[i]) && !blank(line[i - 1]))
                ends.push_back(i);
        for (std::size_t end : ends) {
            if (auto program = resolveProgram(line.substr(0, end))) {
                command.programName = line.substr(0, end);
                command.program = program;
                command.arguments = splitArguments(line.substr(end));
                return command;
            }
        }
    }
    auto argv = splitCommandLine(line);
    command.programName = argv.front();
    command.program = resolveProgram(argv.front());
    command.arguments.assign(argv.begin() + 1, argv.end());
    return command;
}

void runProcessPdf(const std::string& commandLine, const ProductLog& log,
                   const std::filesystem::path& output) {
    ResolvedCommand command = resolveCommandLine(commandLine);
    if (command.programName.empty())
        return;
    if (!command.program) {
        log.write("ProcessPDF: program not found: " + command.programName);
        return;
    }
    std::vector<std::string> argv{command.program->string()};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    ChildOptions options;
    options.output = output;
    auto result = runAndWait(argv, options, kProcessPdfLimit);
    if (!result.started)
        log.write("ProcessPDF: cannot start " + argv[0]);
    else if (!result.finished)
        log.write("ProcessPDF: " + argv[0] + " still runs; the job ends without it");
    else if (result.exitCode != 0)
        log.write("ProcessPDF: " + argv[0] + " ended with exit code " +
                  std::to_string(result.exitCode) + lastLineOf(output));
}

void startViewer(const std::string& program, const std::vector<std::string>& args,
                 const std::string& purpose, const ProductLog& log) {
    auto path = findProgram(program);
    if (!path) {
        log.write(purpose + ": no " + program + " on this machine");
        return;
    }
    std::vector<std::string> argv{path->string()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!startDetached(argv))
        log.write(purpose + ": cannot start " + path->string());
}

} // namespace zq::printer
