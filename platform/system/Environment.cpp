#include "system/Environment.h"

#include "files/Files.h"
#include "machine/AsciiCase.h"

#include <cstdlib>
#include <optional>

namespace win {
namespace {

std::optional<std::string> variable(const std::string& name) {
    if (equalsIgnoringCase(name, "SystemRoot") || equalsIgnoringCase(name, "windir"))
        return GetWindowsDirectory();
    if (equalsIgnoringCase(name, "SystemDrive"))
        return std::string("C:");
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

} // namespace

std::string ExpandEnvironmentStrings(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto open = text.find('%', i);
        auto close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        std::string name(text.substr(open + 1, close - open - 1));
        if (auto value = name.empty() ? std::nullopt : variable(name)) {
            out += *value;
            i = close + 1;
        } else {
            // Not a variable: the first "%" stays, and the second may open a reference.
            out += '%';
            i = open + 1;
            if (name.empty()) {
                out += '%';
                i = close + 1;
            } else {
                out.append(text.substr(open + 1, close - open - 1));
                i = close;
            }
        }
    }
    return out;
}

} // namespace win
