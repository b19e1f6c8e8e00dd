#pragma once

// The maker's registry component: string values by root and path, or in a current key.
// Anything missing reads as the empty string, and so does a value that is neither a string
// nor a REG_DWORD (which reads as its decimal text). The Long 1 and the always-empty string are
// ignored. The current key is kept as root and path, so it follows ZQ_MACHINE like every other
// call; a write creates it again when another process deleted it. A call that fails (the hive
// cannot be read or written, a bad root or name, no rights) throws win::ComError whose code is the
// Win32 error as an HRESULT (0x8007xxxx) and whose description says what failed and why.

#include "registry/Registry.h"

#include <memory>
#include <string>

namespace win {

class zqRegistry {
public:
    // Throws win::ComError(REGDB_E_CLASSNOTREG) when the machine lacks the component.
    static std::unique_ptr<zqRegistry> create();

    void SetValue(LONG root, const std::string& subKey, LONG reserved, const std::string& valueName,
                  const std::string& value);
    std::string GetValue(LONG root, const std::string& subKey, LONG reserved,
                         const std::string& valueName);
    void OpenKey(LONG root, const std::string& subKey, LONG reserved);
    void WriteValue(const std::string& valueName, const std::string& value,
                    const std::string& reserved);
    std::string ReadValue(const std::string& valueName, const std::string& reserved);

private:
    zqRegistry() = default;
    HKEY currentRoot_ = 0;
    std::string currentKey_;
};

} // namespace win
