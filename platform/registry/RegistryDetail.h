#pragma once

// What the conveniences and zqRegistry need beyond the Win32 calls.

#include "registry/Registry.h"

#include <string_view>
#include <vector>

namespace win::registry_detail {

// RegQueryValueEx in one step: type and all bytes, whatever their size.
LONG queryWholeValue(HKEY key, std::string_view valueName, DWORD* type, std::vector<BYTE>* data);

} // namespace win::registry_detail
