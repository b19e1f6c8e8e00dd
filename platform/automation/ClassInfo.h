#pragma once

// What describes a creatable class (CreateObject.h) and the type library a local server
// registers with its classes.

#include "automation/Dispatch.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace win::automation {

using ClassFactory = std::function<DispatchPtr()>;

struct ClassInfo {
    std::string progId;      // "ZintorLib.cZintorConverter"
    std::string clsid;       // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    std::string description; // "cZintorConverter"
    ClassFactory create;
};

// What a server's type library holds: its interfaces (dual and event ones) and enumerations.
struct TypeLibraryInfo {
    std::string libid; // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    std::string name;  // "ZintorLib"
    std::string version = "1.0";
    std::vector<std::pair<std::string, const TypeInfo*>> interfaces; // {iid}, description
    std::vector<const EnumInfo*> enumerations;
};

} // namespace win::automation
