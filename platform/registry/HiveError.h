#pragma once

// A hive operation that failed: the Win32 error it maps to and a text that says why.

#include "machine/WinTypes.h"

#include <stdexcept>
#include <string>

namespace win::registry_detail {

class HiveError : public std::runtime_error {
public:
    HiveError(DWORD code, const std::string& text) : std::runtime_error(text), code_(code) {}
    DWORD code() const { return code_; }

private:
    DWORD code_;
};

} // namespace win::registry_detail
