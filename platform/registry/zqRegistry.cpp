#include "registry/zqRegistry.h"

#include "machine/ComError.h"
#include "machine/Components.h"
#include "registry/RegistryDetail.h"

#include <cstdio>

namespace win {
namespace {

// Callers pass the roots as Longs: HKEY_CURRENT_USER is negative there.
HKEY rootOf(LONG root) {
    return static_cast<HKEY>(static_cast<DWORD>(root));
}

std::string keyName(HKEY root, const std::string& subKey) {
    std::string name;
    if (root == HKEY_CURRENT_USER)
        name = "HKEY_CURRENT_USER";
    else if (root == HKEY_LOCAL_MACHINE)
        name = "HKEY_LOCAL_MACHINE";
    else if (root == HKEY_CLASSES_ROOT)
        name = "HKEY_CLASSES_ROOT";
    else {
        char text[32];
        std::snprintf(text, sizeof text, "root 0x%08lX", static_cast<unsigned long>(root));
        name = text;
    }
    return subKey.empty() ? name : name + "\\" + subKey;
}

[[noreturn]] void raise(const char* operation, LONG error, const std::string& what) {
    throw ComError(HRESULT_FROM_WIN32(static_cast<DWORD>(error)),
                   std::string("zqRegistry.") + operation + ": " + what + ": " +
                       registry::lastFailureText());
}

void writeString(const char* operation, HKEY root, const std::string& subKey,
                 const std::string& valueName, const std::string& value) {
    HKEY key = 0;
    LONG rc = RegCreateKeyEx(root, subKey, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, &key);
    if (rc != ERROR_SUCCESS)
        raise(operation, rc, "cannot open or create " + keyName(root, subKey));
    std::string stored = value;
    stored.push_back('\0');
    rc = RegSetValueEx(key, valueName, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                       static_cast<DWORD>(stored.size()));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
        raise(operation, rc, "cannot write \"" + valueName + "\" in " + keyName(root, subKey));
}

std::string asText(DWORD type, const std::vector<BYTE>& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        std::string text(data.begin(), data.end());
        return text.substr(0, text.find('\0'));
    }
    if (type == REG_DWORD && data.size() == 4)
        return std::to_string(data[0] | data[1] << 8 | data[2] << 16 |
                              static_cast<DWORD>(data[3]) << 24);
    return {};
}

std::string readString(const char* operation, HKEY root, const std::string& subKey,
                       const std::string& valueName) {
    HKEY key = 0;
    LONG rc = RegOpenKeyEx(root, subKey, 0, KEY_QUERY_VALUE, &key);
    if (rc == ERROR_FILE_NOT_FOUND)
        return {};
    if (rc != ERROR_SUCCESS)
        raise(operation, rc, "cannot open " + keyName(root, subKey));
    DWORD type = 0;
    std::vector<BYTE> data;
    rc = registry_detail::queryWholeValue(key, valueName, &type, &data);
    RegCloseKey(key);
    // The key may have gone between the two calls: that too is "missing".
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED)
        return {};
    if (rc != ERROR_SUCCESS)
        raise(operation, rc, "cannot read \"" + valueName + "\" in " + keyName(root, subKey));
    return asText(type, data);
}

} // namespace

std::unique_ptr<zqRegistry> zqRegistry::create() {
    if (!machine::componentAvailable("zqRegistry"))
        throw ComError(REGDB_E_CLASSNOTREG,
                       "Class not registered: the zqRegistry component is not on this machine");
    return std::unique_ptr<zqRegistry>(new zqRegistry());
}

void zqRegistry::SetValue(LONG root, const std::string& subKey, LONG, const std::string& valueName,
                          const std::string& value) {
    writeString("SetValue", rootOf(root), subKey, valueName, value);
}

std::string zqRegistry::GetValue(LONG root, const std::string& subKey, LONG,
                                 const std::string& valueName) {
    return readString("GetValue", rootOf(root), subKey, valueName);
}

void zqRegistry::OpenKey(LONG root, const std::string& subKey, LONG) {
    HKEY key = 0;
    LONG rc = RegCreateKeyEx(rootOf(root), subKey, REG_OPTION_NON_VOLATILE, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        raise("OpenKey", rc, "cannot open or create " + keyName(rootOf(root), subKey));
    RegCloseKey(key);
    currentRoot_ = rootOf(root);
    currentKey_ = subKey;
}

void zqRegistry::WriteValue(const std::string& valueName, const std::string& value,
                            const std::string&) {
    if (currentRoot_ == 0)
        throw ComError(E_FAIL, "zqRegistry.WriteValue: no current key: OpenKey was not called");
    writeString("WriteValue", currentRoot_, currentKey_, valueName, value);
}

std::string zqRegistry::ReadValue(const std::string& valueName, const std::string&) {
    if (currentRoot_ == 0)
        return {};
    return readString("ReadValue", currentRoot_, currentKey_, valueName);
}

} // namespace win
