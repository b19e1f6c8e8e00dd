#include "core/PathNames.h"

#include "core/TextCase.h"

namespace zintor {

namespace {
constexpr std::string_view kSeparators = "\\/";
} // namespace

std::string GetFileExtension(std::string_view path) {
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return "";
    return std::string(path.substr(dot + 1));
}

std::string GetFileBaseName(std::string_view path) {
    auto slash = path.find_last_of(kSeparators);
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "";
    return std::string(name.substr(0, dot));
}

std::string GetFileFolder(std::string_view path) {
    auto slash = path.find_last_of(kSeparators);
    if (slash == std::string_view::npos)
        return "";
    return std::string(path.substr(0, slash + 1));
}

bool IsInList(std::string_view text, const std::vector<std::string>& list) {
    const auto wanted = lowerCase(text);
    for (const auto& item : list) {
        if (lowerCase(item) == wanted)
            return true;
    }
    return false;
}

} // namespace zintor
