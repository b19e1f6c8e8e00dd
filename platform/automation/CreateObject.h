#pragma once

// Object creation by class name (ProgID, e.g. "Word.Application") or class identifier
// ("{8c1f...}"). Classes registered in the program (RegisterClassFactory: the server's own
// classes, fakes in tests) come first; then the classes registered in the registry under
// HKEY_CLASSES_ROOT by a local server's --regserver, whose server is started through D-Bus
// activation on the session bus when it is not running.
//
//   RegisterClassFactory({"ZqTest.Calculator", "{...}", "Calculator",
//                         [] { return std::make_shared<Calculator>(); }});
//   DispatchPtr object = CreateObject("ZqTest.Calculator");
//
// A class that cannot be created throws win::ComError with a text a caller can show:
// REGDB_E_CLASSNOTREG (not registered anywhere), CO_E_SERVER_EXEC_FAILURE (its server could
// not be started or did not answer), or the error the class's own construction raised.
//
// Registry records of a local server's class:
//   HKCR\<ProgID>                       (default) = description
//   HKCR\<ProgID>\CLSID                 (default) = {clsid}
//   HKCR\CLSID\{clsid}                  (default) = description
//   HKCR\CLSID\{clsid}\ProgID           (default) = ProgID
//   HKCR\CLSID\{clsid}\LocalServer32    (default) = the server executable's path
//                                       "BusName" = the server's D-Bus name

#include "automation/Dispatch.h"

#include <functional>
#include <string>
#include <string_view>

namespace win::automation {

using ClassFactory = std::function<DispatchPtr()>;

struct ClassInfo {
    std::string progId;      // "ZintorLib.cZintorConverter"
    std::string clsid;       // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
    std::string description; // "cZintorConverter"
    ClassFactory create;
};

// Replaces a class registered before with the same ProgID or class identifier.
void RegisterClassFactory(ClassInfo info);
void UnregisterClassFactory(std::string_view progIdOrClsid);

// Registers a class for the life of the object (tests).
class ScopedClassFactory {
public:
    explicit ScopedClassFactory(ClassInfo info);
    ~ScopedClassFactory();
    ScopedClassFactory(const ScopedClassFactory&) = delete;
    ScopedClassFactory& operator=(const ScopedClassFactory&) = delete;

private:
    std::string progId_;
};

// Names are case-insensitive. A name in braces is a class identifier.
DispatchPtr CreateObject(std::string_view progIdOrClsid);

// The class identifier of a ProgID, in-process registrations first; "" when unknown.
std::string CLSIDFromProgID(std::string_view progId);

} // namespace win::automation
