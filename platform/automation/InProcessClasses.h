#pragma once

// The classes registered in this program (RegisterClassFactory).

#include "automation/ClassInfo.h"

#include <optional>
#include <string_view>

namespace win::automation::detail {

// Replaces a class registered before with the same ProgID or class identifier.
void addInProcessClass(ClassInfo info);
void removeInProcessClass(std::string_view progIdOrClsid);
// The registered class of that ProgID or class identifier (case-insensitive).
std::optional<ClassInfo> findInProcessClass(std::string_view progIdOrClsid);

} // namespace win::automation::detail
