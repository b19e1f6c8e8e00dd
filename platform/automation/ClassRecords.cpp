#include "automation/ClassRecords.h"

#include "machine/ComError.h"
#include "registry/Registry.h"

namespace win::automation::detail {

namespace {

// A record that is not there is a class that is not registered; a registry that cannot be
// read (a damaged hive) is said as such, with the hive's name, and is never taken for that.
bool readRecord(const std::string& subKey, std::string_view valueName, std::string* out) {
    const LONG rc = registry::queryString(HKEY_CLASSES_ROOT, subKey, valueName, out);
    if (rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND))
        return false;
    if (rc != ERROR_SUCCESS)
        throw ComError(HRESULT_FROM_WIN32(static_cast<DWORD>(rc)),
                       "Cannot read the class records in HKEY_CLASSES_ROOT\\" + subKey + ": " +
                           registry::lastFailureText());
    return true;
}

bool isClsid(std::string_view name) {
    return !name.empty() && name.front() == '{';
}

std::string clsidKey(const std::string& clsid) {
    return "CLSID\\" + clsid;
}

} // namespace

std::string clsidOfProgId(std::string_view progId) {
    std::string clsid;
    if (!readRecord(std::string(progId) + "\\CLSID", "", &clsid))
        return {};
    return clsid;
}

std::optional<LocalServerRecord> findLocalServer(std::string_view progIdOrClsid) {
    LocalServerRecord record;
    record.clsid =
        isClsid(progIdOrClsid) ? std::string(progIdOrClsid) : clsidOfProgId(progIdOrClsid);
    if (record.clsid.empty())
        return std::nullopt;
    const std::string server = clsidKey(record.clsid) + "\\LocalServer32";
    if (!readRecord(server, "", &record.executable) ||
        !readRecord(server, "BusName", &record.busName) || record.busName.empty())
        return std::nullopt;
    return record;
}

namespace {

// The automation marshaler: a dual interface travels as its type library describes it.
constexpr const char* kAutomationProxyStub = "{00020424-0000-0000-C000-000000000046}";

bool writeAll(
    const std::vector<std::pair<std::string, std::pair<std::string, std::string>>>& values) {
    for (const auto& [subKey, value] : values) {
        if (registry::writeString(HKEY_CLASSES_ROOT, subKey, value.first, value.second) !=
            static_cast<LONG>(ERROR_SUCCESS))
            return false;
    }
    return true;
}

std::string typeLibraryKey(const TypeLibraryInfo& library) {
    return "TypeLib\\" + library.libid;
}

void removeKey(const std::string& subKey, std::vector<std::string>* failures) {
    const LONG rc = SHDeleteKey(HKEY_CLASSES_ROOT, subKey);
    if (rc == ERROR_SUCCESS || rc == static_cast<LONG>(ERROR_FILE_NOT_FOUND))
        return;
    failures->push_back("HKEY_CLASSES_ROOT\\" + subKey + ": " + registry::lastFailureText() +
                        " (Win32 error " + std::to_string(rc) + ")");
}

} // namespace

bool writeClassRecords(const ClassInfo& info, const std::filesystem::path& executable,
                       const std::string& busName, const TypeLibraryInfo* library) {
    const std::string key = clsidKey(info.clsid);
    const std::pair<std::string, std::pair<std::string, std::string>> values[] = {
        {info.progId, {"", info.description}},
        {info.progId + "\\CLSID", {"", info.clsid}},
        {key, {"", info.description}},
        {key + "\\ProgID", {"", info.progId}},
        {key + "\\LocalServer32", {"", executable.string()}},
        {key + "\\LocalServer32", {"BusName", busName}},
    };
    if (!writeAll({std::begin(values), std::end(values)}))
        return false;
    if (!library)
        return true;
    return writeAll(
        {{key + "\\TypeLib", {"", library->libid}}, {key + "\\Version", {"", library->version}}});
}

std::vector<std::string> removeClassRecords(const ClassInfo& info) {
    std::vector<std::string> failures;
    removeKey(info.progId, &failures);
    removeKey(clsidKey(info.clsid), &failures);
    return failures;
}

bool writeTypeLibraryRecords(const TypeLibraryInfo& library,
                             const std::filesystem::path& executable) {
    const std::string version = typeLibraryKey(library) + "\\" + library.version;
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> values = {
        {version, {"", library.name}},
        {version + "\\0\\win32", {"", executable.string()}},
        {version + "\\FLAGS", {"", "0"}},
    };
    for (const auto& [iid, type] : library.interfaces) {
        const std::string key = "Interface\\" + iid;
        values.push_back({key, {"", type->name()}});
        values.push_back({key, {"DBusInterface", type->dbusInterface()}});
        values.push_back({key + "\\ProxyStubClsid32", {"", kAutomationProxyStub}});
        values.push_back({key + "\\TypeLib", {"", library.libid}});
        values.push_back({key + "\\TypeLib", {"Version", library.version}});
    }
    for (const EnumInfo* enumeration : library.enumerations)
        values.push_back({version + "\\Enum\\" + enumeration->name, {"", enumeration->guid}});
    if (!writeAll(values))
        return false;
    for (const EnumInfo* enumeration : library.enumerations) {
        const std::string key = version + "\\Enum\\" + enumeration->name;
        for (const auto& [name, value] : enumeration->members) {
            if (registry::writeDword(HKEY_CLASSES_ROOT, key, name, static_cast<DWORD>(value)) !=
                static_cast<LONG>(ERROR_SUCCESS))
                return false;
        }
    }
    return true;
}

std::vector<std::string> removeTypeLibraryRecords(const TypeLibraryInfo& library) {
    std::vector<std::string> failures;
    for (const auto& [iid, type] : library.interfaces)
        removeKey("Interface\\" + iid, &failures);
    removeKey(typeLibraryKey(library), &failures);
    return failures;
}

} // namespace win::automation::detail
