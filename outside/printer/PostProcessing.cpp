#include "printer/PostProcessing.h"

#include "files/Files.h"
#include "machine/AsciiCase.h"
#include "printer/ChildProcess.h"
#include "printer/CommandLine.h"
#include "printer/ProductLog.h"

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

void runProcessPdf(const std::string& commandLine, const ProductLog& log) {
    auto argv = splitCommandLine(commandLine);
    if (argv.empty())
        return;
    auto program = resolveProgram(argv[0]);
    if (!program) {
        log.write("ProcessPDF: program not found: " + argv[0]);
        return;
    }
    argv[0] = program->string();
    auto result = runAndWait(argv, {}, kProcessPdfLimit);
    if (!result.started)
        log.write("ProcessPDF: cannot start " + argv[0]);
    else if (!result.finished)
        log.write("ProcessPDF: " + argv[0] + " still runs; the job ends without it");
    else if (result.exitCode != 0)
        log.write("ProcessPDF: " + argv[0] + " ended with exit code " +
                  std::to_string(result.exitCode));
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
