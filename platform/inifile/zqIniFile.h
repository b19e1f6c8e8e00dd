#pragma once

// The maker's INI-file component: the content of one INI file in memory. Paths are Windows
// paths (platform/files). See IniDocument.h for the syntax.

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

    // 0 when the file was read; non-zero when it is missing, unreadable or locked.
    LONG LoadFile(const std::string& path);
    // 0 when written. Written beside the target and renamed over it, never half-written.
    LONG SaveFile(const std::string& path);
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
