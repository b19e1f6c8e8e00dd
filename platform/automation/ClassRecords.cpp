#include "automation/ClassRecords.h"

#include "registry/Registry.h"

namespace win::automation::detail {

namespace {

bool isClsid(std::string_view name) {
    return !name.empty() && name.front() == '{';
}

std::string clsidKey(const std::string& clsid) {
    return "CLSID\\" + clsid;
}

} // namespace

std::string clsidOfProgId(std::string_view progId) {
    std::string clsid;
    if (!registry::readString(HKEY_CLASSES_ROOT, std::string(progId) + "\\CLSID", "", &clsid))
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
    if (!registry::readString(HKEY_CLASSES_ROOT, server, "", &record.executable) ||
        !registry::readString(HKEY_CLASSES_ROOT, server, "BusName", &record.busName) ||
        record.busName.empty())
        return std::nullopt;
    return record;
}

bool writeClassRecords(const ClassInfo& info, const std::filesystem::path& executable,
                       const std::string& busName) {
    const std::string key = clsidKey(info.clsid);
    const std::pair<std::string, std::pair<std::string, std::string>> values[] = {
        {info.progId, {"", info.description}},
        {info.progId + "\\CLSID", {"", info.clsid}},
        {key, {"", info.description}},
        {key + "\\ProgID", {"", info.progId}},
        {key + "\\LocalServer32", {"", executable.string()}},
        {key + "\\LocalServer32", {"BusName", busName}},
    };
    for (const auto& [subKey, value] : values) {
        if (registry::writeString(HKEY_CLASSES_ROOT, subKey, value.first, value.second) !=
            static_cast<LONG>(ERROR_SUCCESS))
            return false;
    }
    return true;
}

void removeClassRecords(const ClassInfo& info) {
    SHDeleteKey(HKEY_CLASSES_ROOT, info.progId);
    SHDeleteKey(HKEY_CLASSES_ROOT, clsidKey(info.clsid));
}

} // namespace win::automation::detail
