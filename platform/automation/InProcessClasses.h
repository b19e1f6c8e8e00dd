#pragma once

// The classes registered in this program (RegisterClassFactory).

#include "automation/CreateObject.h"

#include <optional>

namespace win::automation::detail {

// The registered class of that ProgID or class identifier (case-insensitive).
std::optional<ClassInfo> findInProcessClass(std::string_view progIdOrClsid);

} // namespace win::automation::detail
