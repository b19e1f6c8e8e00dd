#include "printer/ConverterLauncher.h"

#include "files/Files.h"

#include <cctype>

namespace zq::printer {

namespace {

bool isDrivePath(const std::string& text) {
    return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) &&
           text[1] == ':' && (text[2] == '\\' || text[2] == '/');
}

std::string mapped(const std::string& windowsPath) {
    return win::MachinePath(windowsPath).host().string();
}

} // namespace

std::string mapConverterArgument(const std::string& arg) {
    if (isDrivePath(arg))
        return mapped(arg);
    if (arg.starts_with("@") && isDrivePath(arg.substr(1)))
        return "@" + mapped(arg.substr(1));
    if (arg.starts_with("-s")) {
        auto eq = arg.find('=');
        if (eq != std::string::npos && isDrivePath(arg.substr(eq + 1)))
            return arg.substr(0, eq + 1) + mapped(arg.substr(eq + 1));
    }
    return arg;
}

std::vector<std::string> mapConverterArguments(const std::vector<std::string>& args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (const auto& a : args)
        out.push_back(mapConverterArgument(a));
    return out;
}

} // namespace zq::printer
