#include "system/RunDll.h"

#include "machine/AsciiCase.h"
#include "system/CommandLine.h"
#include "system/MachineLog.h"
#include "system/Shell.h"

namespace win::host {
namespace {

bool isRunDll(const std::string& program) {
    auto slash = program.find_last_of("\\/");
    std::string name = asciiLower(slash == std::string::npos ? program : program.substr(slash + 1));
    return name == "rundll32.exe" || name == "rundll32";
}

} // namespace

std::optional<bool> runRunDllLine(std::string_view commandLine) {
    auto argv = CommandLineToArgv(commandLine);
    if (argv.empty() || !isRunDll(argv[0]))
        return std::nullopt;
    // rundll32 hands the entry point the raw text behind "<dll>,<entry>".
    std::string rest = CommandLineArguments(commandLine);
    auto blank = rest.find_first_of(" \t");
    std::string entry = asciiLower(rest.substr(0, blank));
    std::string arguments = blank == std::string::npos ? "" : rest.substr(blank);
    arguments.erase(0, arguments.find_first_not_of(" \t") == std::string::npos
                           ? arguments.size()
                           : arguments.find_first_not_of(" \t"));

    if (entry == "url.dll,fileprotocolhandler") {
        UINT_PTR result = ShellExecute(0, "open", arguments, nullptr, nullptr, 1);
        if (result <= 32)
            appendMachineLine("shell-open.log", "failed\t" + arguments);
        return true;
    }
    if (entry == "shell32.dll,shhelpshortcuts_rundll" && asciiLower(arguments) == "addprinter") {
        appendMachineLine("shell-open.log", "wizard\tAddPrinter");
        return true;
    }
    return false;
}

} // namespace win::host
