/*
 * Makes a path the user gave absolute against the start folder, and recognises and reports
 * registry failures that end the start.
 */
#include "Program.h"

#include "files/Files.h"
#include "registry/Registry.h"
#include "ui/MessageBox.h"

#include <cctype>

namespace lumatro {

namespace {

// Rooted means a drive letter followed by a colon, or a leading backslash or slash; "C:x" counts
// as rooted too, so it is not joined to the start folder.
bool isRooted(const std::string& text) {
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        return true;
    return !text.empty() && (text[0] == '\\' || text[0] == '/');
}

} // namespace

std::string AbsolutePath(const std::string& text, const std::string& startFolder) {
    if (text.empty())
        return text;
    // With start folder "C:\work", "docs\a.txt" becomes "C:\work\docs\a.txt" before the host-path
    // round trip; when win::HostPath yields nothing, the text comes back as given, not joined.
    const std::string full = isRooted(text) ? text : startFolder + "\\" + text;
    auto host = win::HostPath(full);
    return host ? win::WindowsPath(*host) : text;
}

bool IsRegistryFailure(const win::ComError& error) {
    return error.code() == win::HRESULT_FROM_WIN32(win::ERROR_FILE_CORRUPT) ||
           error.code() == win::HRESULT_FROM_WIN32(win::ERROR_REGISTRY_IO_FAILED);
}

void ShowRegistryFailure(const win::ComError& error) {
    win::MessageBox("The registry of this machine cannot be read or written, so Lumatro cannot "
                    "start:\r\n" +
                        error.description(),
                    "Error", win::MB_OK | win::MB_ICONERROR);
}

} // namespace lumatro
