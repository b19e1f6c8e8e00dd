#pragma once

// The type library ZintorLib as clients and the server see it: the class cZintorConverter, its
// dual interface _cZintorConverter (members in slot order) and its event interface
// __cZintorConverter. Both the server and its clients are built from these descriptions, and
// call the members by the names and identifiers of ZintorLibMembers.h (members::Quality,
// events::EndConvertion).

#include "automation/CreateObject.h"
#include "automation/TypeInfo.h"
#include "interface/ZintorCallErrors.h"
#include "interface/ZintorEnums.h"
#include "interface/ZintorLibIds.h"
#include "interface/ZintorLibMembers.h"

namespace zintor {

inline constexpr const char* kLibraryName = "ZintorLib";

const win::automation::TypeInfo& cZintorConverterInterface();
const win::automation::TypeInfo& cZintorConverterEvents();
const win::automation::EnumInfo& ZintorConverterErrorInfo();
const win::automation::EnumInfo& ZintorConverterErrorGestionInfo();
// The whole library: both interfaces and both enumerations, as the server registers it.
win::automation::TypeLibraryInfo ZintorLibTypeLibrary();

} // namespace zintor
