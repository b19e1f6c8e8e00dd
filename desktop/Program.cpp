#include "Program.h"

#include "files/Files.h"

#include <cctype>

namespace lumatro {

namespace {

bool isRooted(const std::string& text) {
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        return true;
    return !text.empty() && (text[0] == '\\' || text[0] == '/');
}

} // namespace

std::string AbsolutePath(const std::string& text, const std::string& startFolder) {
    if (text.empty())
        return text;
    const std::string full = isRooted(text) ? text : startFolder + "\\" + text;
    auto host = win::HostPath(full);
    return host ? win::WindowsPath(*host) : text;
}

} // namespace lumatro
