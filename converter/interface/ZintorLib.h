#pragma once

// The type library ZintorLib as clients and the server see it: the class cZintorConverter, its
// dual interface _cZintorConverter (members in slot order) and its event interface
// __cZintorConverter. Both the server and its clients are built from these descriptions.

#include "automation/TypeInfo.h"
#include "interface/ZintorCallErrors.h"
#include "interface/ZintorEnums.h"
#include "interface/ZintorLibIds.h"

namespace zintor {

inline constexpr const char* kLibraryName = "ZintorLib";

const win::automation::TypeInfo& cZintorConverterInterface();
const win::automation::TypeInfo& cZintorConverterEvents();

} // namespace zintor
