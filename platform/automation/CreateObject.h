#pragma once

// Object creation by class name (ProgID, e.g. "Word.Application") or class identifier
// ("{8c1f...}"). Classes registered in the program (RegisterClassFactory: the server's own
// classes, fakes in tests) come first; then the classes registered in the registry under
// HKEY_CLASSES_ROOT by a local server's --regserver, whose server is started through D-Bus
// activation on the session bus when it is not running.
//
// clang-format off
//   RegisterClassFactory({"ZqTest.Calculator", "{...}", "Calculator",
//                         [] { return std::make_shared<Calculator>(); }});
//   DispatchPtr object = CreateObject("ZqTest.Calculator");
// clang-format on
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
// and, for a server with a type library:
//   HKCR\CLSID\{clsid}\TypeLib          (default) = {libid}
//   HKCR\CLSID\{clsid}\Version          (default) = "1.0"
//   HKCR\TypeLib\{libid}\1.0            (default) = the library's name
//   HKCR\TypeLib\{libid}\1.0\0\win32    (default) = the server executable's path
//   HKCR\TypeLib\{libid}\1.0\FLAGS      (default) = "0"
//   HKCR\TypeLib\{libid}\1.0\Enum\<enumeration>  (default) = {guid}; one REG_DWORD per member
//   HKCR\Interface\{iid}                (default) = the interface's name
//                                       "DBusInterface" = its D-Bus interface
//   HKCR\Interface\{iid}\ProxyStubClsid32  (default) = the automation marshaler
//   HKCR\Interface\{iid}\TypeLib        (default) = {libid}, "Version" = "1.0"

#include "automation/ClassInfo.h"
#include "automation/Dispatch.h"

#include <chrono>
#include <string>
#include <string_view>

namespace win::automation {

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
// The same for a server that may stop answering: its creation and every later call into
// that server's process (to this object and to every object it hands out) waits at most
// `callBound`. A call that outlasts it ends that process and fails with RPC_E_TIMEOUT
// (0x8001011F); the calls after it fail at once. In-process classes are not bounded.
DispatchPtr CreateObject(std::string_view progIdOrClsid, std::chrono::milliseconds callBound);

// The same for an object whose type the caller knows: it looks member names up in that
// description instead of asking the object's server for them.
DispatchPtr CreateObject(std::string_view progIdOrClsid, const TypeInfo& type);

// False once the process serving the object has ended (it stopped, it crashed, or a bound
// ended it): its objects are then of no further use. True for an object of this process.
bool ServerRunning(const DispatchPtr& object);

// The class identifier of a ProgID, in-process registrations first; "" when unknown.
std::string CLSIDFromProgID(std::string_view progId);

} // namespace win::automation
