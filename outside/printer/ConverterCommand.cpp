#include "printer/ConverterCommand.h"

#include "printer/CommandLine.h"
#include "printer/PortConfiguration.h"

namespace zq::printer {

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

} // namespace

std::vector<std::string> converterCommand(const PortConfiguration& port,
                                          const std::string& conversionParameters,
                                          const std::string& outputFile) {
    std::vector<std::string> args = splitArguments(port.arguments);
    for (auto& arg : args)
        arg = replaceAll(arg, "%1", outputFile);
    std::size_t at = 0;
    while (at < args.size() && !args[at].starts_with("@"))
        ++at;
    at = at < args.size() ? at + 1 : 0;
    std::vector<std::string> params = splitArguments(conversionParameters);
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(at), params.begin(), params.end());
    args.insert(args.begin(), port.command);
    return args;
}

} // namespace zq::printer
