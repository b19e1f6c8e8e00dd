#include "printer/CommandLine.h"

#include "system/CommandLine.h"

namespace zq::printer {

std::vector<std::string> splitArguments(std::string_view text) {
    // The platform splits whole command lines; a stand-in program name keeps the rules of
    // the first element away from the first argument.
    std::string line = "x ";
    line += text;
    auto args = win::CommandLineToArgv(line);
    args.erase(args.begin());
    return args;
}

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    return win::CommandLineToArgv(commandLine);
}

} // namespace zq::printer
