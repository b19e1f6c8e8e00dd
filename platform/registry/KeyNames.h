#pragma once

// The rules for key paths and value names, as the Win32 registry calls check them.

#include "machine/WinTypes.h"

#include <string_view>
#include <vector>

namespace win::registry_detail {

// Splits a subkey path at its backslashes. "" names the key itself; one trailing backslash
// is ignored. ERROR_BAD_PATHNAME for a leading backslash, ERROR_INVALID_PARAMETER for an
// empty or over-long name. Names end at an embedded zero, as a C string would.
DWORD splitKeyPath(std::string_view subKey, std::vector<std::string_view>* names);

// Cuts the name at an embedded zero; ERROR_INVALID_PARAMETER when it is too long.
DWORD checkValueName(std::string_view* name);

} // namespace win::registry_detail
