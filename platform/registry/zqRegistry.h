#pragma once

// The maker's registry component: string values by root and path, or in a current key.
// Anything missing reads as the empty string.

#include "registry/Registry.h"

#include <memory>
#include <string>

namespace win {

class zqRegistry {
public:
    // Fails (throws ComponentUnavailable) when the component cannot be made.
    static std::unique_ptr<zqRegistry> create();

    void SetValue(LONG root, const std::string& subKey, LONG reserved,
                  const std::string& valueName, const std::string& value);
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
