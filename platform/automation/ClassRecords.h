#pragma once

// The registry records of local servers' classes under HKEY_CLASSES_ROOT (layout in
// CreateObject.h).

#include "automation/ClassInfo.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace win::automation::detail {

struct LocalServerRecord {
    std::string clsid;
    std::string executable;
    std::string busName;
};

// The local server of a ProgID or class identifier, when one is registered. Both throw the
// registry's failure (HRESULT of its Win32 error) when the records cannot be read.
std::optional<LocalServerRecord> findLocalServer(std::string_view progIdOrClsid);
std::string clsidOfProgId(std::string_view progId);

// With a type library, the class names it (CLSID\{clsid}\TypeLib and Version).
bool writeClassRecords(const ClassInfo& info, const std::filesystem::path& executable,
                       const std::string& busName, const TypeLibraryInfo* library);
bool writeTypeLibraryRecords(const TypeLibraryInfo& library,
                             const std::filesystem::path& executable);

// The removals try every key and give, one line each, the keys they could not delete with the
// registry's reason and Win32 error; a key that is not there is no failure.
std::vector<std::string> removeClassRecords(const ClassInfo& info);
std::vector<std::string> removeTypeLibraryRecords(const TypeLibraryInfo& library);

} // namespace win::automation::detail
