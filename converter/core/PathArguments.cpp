#include "core/PathArguments.h"

#include "interface/ZintorCallErrors.h"
#include "machine/ComError.h"

namespace zintor {

namespace {

constexpr std::size_t kMaxPathLength = 32767;

// UTF-16 units of UTF-8 text: one per character, two for one beyond the 16-bit plane.
std::size_t utf16Length(const std::string& text) {
    std::size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

void CheckPathLength(const char* name, const std::string& path) {
    if (utf16Length(path) > kMaxPathLength)
        throw win::ComError(kErrPathTooLong, std::string(name) + ": " + kErrPathTooLongText);
}

void CheckPathProperty(const char* name, const std::string& path) {
    CheckPathLength(name, path);
    if (path.find_first_of("\r\n") != std::string::npos)
        throw win::ComError(kErrPathLineBreak, std::string(name) + ": " + kErrPathLineBreakText);
}

} // namespace zintor
