#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "registry/Hive.h"
#include "registry/Hives.h"
#include "registry/KeyNames.h"
#include "registry/Registry.h"
#include "registry/RegistryDetail.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace win {
using namespace registry_detail;

namespace {

// What a handle stands for: a key of a hive file, and what the opener asked to do with it.
struct OpenKey {
    std::filesystem::path file;
    KeyId key = kRootKey;
    REGSAM access = KEY_ALL_ACCESS;
    bool machineHive = false;
    bool root = false;
};

std::map<HKEY, OpenKey>& handles() {
    static auto* table = new std::map<HKEY, OpenKey>;
    return *table;
}

thread_local std::string lastFailure;

LONG failed(DWORD code, std::string text) {
    lastFailure = std::move(text);
    return static_cast<LONG>(code);
}

// Every call runs under the registry's lock; a hive failure becomes its Win32 error.
template <class Call> LONG guarded(Call&& call) {
    std::lock_guard lock(registryMutex());
    try {
        return call();
    } catch (const HiveError& e) {
        return failed(e.code(), e.what());
    } catch (const std::exception& e) {
        return failed(ERROR_REGISTRY_IO_FAILED, e.what());
    }
}

std::filesystem::path machineHiveFile() {
    return machine::stateFile("hklm.sqlite");
}

// HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes, made again if someone removed it.
KeyId classesKey(Hive& hive) {
    static constexpr std::string_view kPath[] = {"Software", "Classes"};
    std::vector<std::string_view> names(std::begin(kPath), std::end(kPath));
    if (auto key = hive.findKey(kRootKey, names))
        return *key;
    return hive.createKey(kRootKey, names, nullptr);
}

std::optional<OpenKey> resolve(HKEY key) {
    if (key == HKEY_CURRENT_USER)
        return OpenKey{machine::stateFile("hkcu.sqlite"), kRootKey, KEY_ALL_ACCESS, false, true};
    if (key == HKEY_LOCAL_MACHINE)
        return OpenKey{machineHiveFile(), kRootKey, KEY_ALL_ACCESS, true, true};
    if (key == HKEY_CLASSES_ROOT) {
        auto file = machineHiveFile();
        return OpenKey{file, classesKey(hiveAt(file)), KEY_ALL_ACCESS, true, true};
    }
    auto it = handles().find(key);
    if (it == handles().end())
        return std::nullopt;
    return it->second;
}

LONG invalidHandle() {
    return failed(ERROR_INVALID_HANDLE, "not an open registry key");
}

LONG noAccess(const char* what) {
    return failed(ERROR_ACCESS_DENIED, std::string("access denied: ") + what);
}

// Users of the NT family read the machine's hive but may not change it.
bool writeDenied(const OpenKey& key) {
    return key.machineHive && machine::isNtFamily() && !machine::isAdministrator();
}

LONG machineWriteDenied() {
    return noAccess("changing HKEY_LOCAL_MACHINE needs administrative rights");
}

REGSAM grantedAccess(REGSAM asked) {
    if (asked & (MAXIMUM_ALLOWED | GENERIC_ALL))
        asked |= KEY_ALL_ACCESS;
    if (asked & GENERIC_READ)
        asked |= KEY_READ;
    if (asked & GENERIC_WRITE)
        asked |= KEY_WRITE;
    return asked;
}

HKEY newHandle(OpenKey key) {
    // Handles look like Windows' (small multiples of 4) and never collide with the roots.
    static HKEY next = 0x100;
    next += 4;
    key.root = false;
    handles().emplace(next, std::move(key));
    return next;
}

LONG badPath(DWORD code, std::string_view subKey) {
    return failed(code, "bad key path \"" + std::string(subKey) + "\"");
}

LONG deleteKey(HKEY key, std::string_view subKey, bool wholeTree) {
    return guarded([&]() -> LONG {
        auto base = resolve(key);
        if (!base)
            return invalidHandle();
        std::vector<std::string_view> names;
        if (auto rc = splitKeyPath(subKey, &names))
            return badPath(rc, subKey);
        if (names.empty() && base->root)
            return noAccess("a root key cannot be deleted");
        Hive& hive = hiveAt(base->file);
        auto target = hive.findKey(base->key, names);
        if (!target)
            return failed(ERROR_FILE_NOT_FOUND, "no key \"" + std::string(subKey) + "\"");
        if (*target == kRootKey)
            return noAccess("a root key cannot be deleted");
        if (writeDenied(*base))
            return machineWriteDenied();
        if (!wholeTree && machine::isNtFamily() && hive.hasSubkeys(*target))
            return noAccess("the key has subkeys");
        hive.deleteTree(*target);
        return ERROR_SUCCESS;
    });
}

// The checks and the lookup of every read of one value.
LONG readValue(const OpenKey& open, std::string_view valueName, StoredValue* out) {
    if (checkValueName(&valueName))
        return failed(ERROR_INVALID_PARAMETER, "the value name is too long");
    if (!(open.access & KEY_QUERY_VALUE))
        return noAccess("the key was not opened for querying values");
    auto value = hiveAt(open.file).value(open.key, valueName);
    if (!value)
        return failed(ERROR_FILE_NOT_FOUND, "no value \"" + std::string(valueName) + "\"");
    *out = std::move(*value);
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM access, HKEY* result) {
    if (!result)
        return failed(ERROR_INVALID_PARAMETER, "no place for the key's handle");
    *result = 0;
    return guarded([&]() -> LONG {
        auto base = resolve(key);
        if (!base)
            return invalidHandle();
        std::vector<std::string_view> names;
        if (auto rc = splitKeyPath(subKey, &names))
            return badPath(rc, subKey);
        auto found = hiveAt(base->file).findKey(base->key, names);
        if (!found)
            return failed(ERROR_FILE_NOT_FOUND, "no key \"" + std::string(subKey) + "\"");
        *result = newHandle({base->file, *found, grantedAccess(access), base->machineHive});
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM access, HKEY* result,
                    DWORD* disposition) {
    if (!result)
        return failed(ERROR_INVALID_PARAMETER, "no place for the key's handle");
    *result = 0;
    return guarded([&]() -> LONG {
        auto base = resolve(key);
        if (!base)
            return invalidHandle();
        std::vector<std::string_view> names;
        if (auto rc = splitKeyPath(subKey, &names))
            return badPath(rc, subKey);
        Hive& hive = hiveAt(base->file);
        bool created = false;
        auto found = hive.findKey(base->key, names);
        if (!found) {
            if (writeDenied(*base))
                return machineWriteDenied();
            found = hive.createKey(base->key, names, &created);
        }
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = newHandle({base->file, *found, grantedAccess(access), base->machineHive});
        return ERROR_SUCCESS;
    });
}

LONG RegCloseKey(HKEY key) {
    return guarded([&]() -> LONG {
        if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT)
            return ERROR_SUCCESS;
        return handles().erase(key) ? ERROR_SUCCESS : invalidHandle();
    });
}

LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE* data, DWORD size) {
    return guarded([&]() -> LONG {
        auto open = resolve(key);
        if (!open)
            return invalidHandle();
        if (!data && size > 0)
            return failed(ERROR_INVALID_PARAMETER, "no data for a value of that size");
        if (checkValueName(&valueName))
            return failed(ERROR_INVALID_PARAMETER, "the value name is too long");
        if (!(open->access & KEY_SET_VALUE))
            return noAccess("the key was not opened for setting values");
        if (writeDenied(*open))
            return machineWriteDenied();
        hiveAt(open->file).setValue(open->key, valueName, type, data, size);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, BYTE* data, DWORD* size) {
    return guarded([&]() -> LONG {
        auto open = resolve(key);
        if (!open)
            return invalidHandle();
        if (data && !size)
            return failed(ERROR_INVALID_PARAMETER, "a buffer without its size");
        StoredValue value;
        if (LONG rc = readValue(*open, valueName, &value))
            return rc;
        if (type)
            *type = value.type;
        if (!size)
            return ERROR_SUCCESS;
        const auto needed = static_cast<DWORD>(value.data.size());
        if (data && *size < needed) {
            *size = needed;
            return failed(ERROR_MORE_DATA, "the buffer is too small for the value");
        }
        if (data && needed > 0)
            std::memcpy(data, value.data.data(), needed);
        *size = needed;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteValue(HKEY key, std::string_view valueName) {
    return guarded([&]() -> LONG {
        auto open = resolve(key);
        if (!open)
            return invalidHandle();
        if (checkValueName(&valueName))
            return failed(ERROR_INVALID_PARAMETER, "the value name is too long");
        if (!(open->access & KEY_SET_VALUE))
            return noAccess("the key was not opened for setting values");
        if (writeDenied(*open))
            return machineWriteDenied();
        if (!hiveAt(open->file).deleteValue(open->key, valueName))
            return failed(ERROR_FILE_NOT_FOUND, "no value \"" + std::string(valueName) + "\"");
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKey(HKEY key, std::string_view subKey) {
    return deleteKey(key, subKey, false);
}

LONG SHDeleteKey(HKEY key, std::string_view subKey) {
    return deleteKey(key, subKey, true);
}

LONG RegEnumKeyEx(HKEY key, DWORD index, std::string* name) {
    return guarded([&]() -> LONG {
        auto open = resolve(key);
        if (!open)
            return invalidHandle();
        if (!name)
            return failed(ERROR_INVALID_PARAMETER, "no place for the name");
        if (!(open->access & KEY_ENUMERATE_SUB_KEYS))
            return noAccess("the key was not opened for listing subkeys");
        auto found = hiveAt(open->file).subkeyAt(open->key, index);
        if (!found)
            return failed(ERROR_NO_MORE_ITEMS, "no more subkeys");
        *name = std::move(*found);
        return ERROR_SUCCESS;
    });
}

LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type, std::vector<BYTE>* data) {
    return guarded([&]() -> LONG {
        auto open = resolve(key);
        if (!open)
            return invalidHandle();
        if (!name)
            return failed(ERROR_INVALID_PARAMETER, "no place for the name");
        if (!(open->access & KEY_QUERY_VALUE))
            return noAccess("the key was not opened for querying values");
        auto found = hiveAt(open->file).valueAt(open->key, index);
        if (!found)
            return failed(ERROR_NO_MORE_ITEMS, "no more values");
        *name = std::move(found->name);
        if (type)
            *type = found->type;
        if (data)
            *data = std::move(found->data);
        return ERROR_SUCCESS;
    });
}

namespace registry_detail {

LONG queryWholeValue(HKEY key, std::string_view valueName, DWORD* type, std::vector<BYTE>* data) {
    return guarded([&]() -> LONG {
        auto open = resolve(key);
        if (!open)
            return invalidHandle();
        StoredValue value;
        if (LONG rc = readValue(*open, valueName, &value))
            return rc;
        *type = value.type;
        *data = std::move(value.data);
        return ERROR_SUCCESS;
    });
}

} // namespace registry_detail

std::string registry::lastFailureText() {
    return lastFailure;
}

} // namespace win
