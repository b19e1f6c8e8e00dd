#pragma once

// The maker's INI-file component: the content of one INI file in memory. Paths are Windows
// paths (platform/files). See IniDocument.h for the syntax: a value is everything after the
// first "=" to the end of its line, blanks included.

#include "machine/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace win {

class IniDocument;

class zqIniFile {
public:
    // Fails (throws ComError) when the component cannot be made on this machine.
    static std::unique_ptr<zqIniFile> create();
    ~zqIniFile();

    // 0 when the file was read; otherwise the Win32 error (missing, unreadable, or held in
    // use: FileHold), and the content stays as it was.
    LONG LoadFile(const std::string& path);
    // 0 when written; otherwise the Win32 error (a held or read-only file is refused).
    // Written beside the target and renamed over it, never half-written.
    LONG SaveFile(const std::string& path);
    // Throws ComError(E_INVALIDARG) for a name or value that cannot stay one line.
    void WriteKey(const std::string& key, const std::string& section, const std::string& value);
    // A 16-bit integer is stored as its decimal text.
    void WriteKey(const std::string& key, const std::string& section, std::int16_t value);
    // The empty string when the section or the key is missing.
    std::string ReadKey(const std::string& key, const std::string& section);

private:
    zqIniFile();
    std::unique_ptr<IniDocument> doc_;
};

} // namespace win
