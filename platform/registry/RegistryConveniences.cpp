#include "registry/Registry.h"
#include "registry/RegistryDetail.h"

namespace win::registry {
namespace {

// Opens root\subKey for the duration of one convenience call.
class ScopedKey {
public:
    ScopedKey(HKEY root, std::string_view subKey, REGSAM access, bool create) {
        result_ = create ? RegCreateKeyEx(root, subKey, REG_OPTION_NON_VOLATILE, access, &key_)
                         : RegOpenKeyEx(root, subKey, 0, access, &key_);
    }
    ~ScopedKey() {
        if (result_ == ERROR_SUCCESS)
            RegCloseKey(key_);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    LONG result() const { return result_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = 0;
    LONG result_;
};

LONG readValue(HKEY root, std::string_view subKey, std::string_view valueName, DWORD* type,
               std::vector<BYTE>* data) {
    ScopedKey key(root, subKey, KEY_QUERY_VALUE, false);
    if (key.result() != ERROR_SUCCESS)
        return key.result();
    const LONG rc = registry_detail::queryWholeValue(key.get(), valueName, type, data);
    // Deleted by another handle between the two steps: missing as well.
    return rc == static_cast<LONG>(ERROR_KEY_DELETED) ? static_cast<LONG>(ERROR_FILE_NOT_FOUND)
                                                      : rc;
}

LONG writeValue(HKEY root, std::string_view subKey, std::string_view valueName, DWORD type,
                const BYTE* data, DWORD size) {
    ScopedKey key(root, subKey, KEY_SET_VALUE, true);
    if (key.result() != ERROR_SUCCESS)
        return key.result();
    return RegSetValueEx(key.get(), valueName, type, data, size);
}

} // namespace

LONG queryString(HKEY root, std::string_view subKey, std::string_view valueName, std::string* out) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (const LONG rc = readValue(root, subKey, valueName, &type, &data); rc != ERROR_SUCCESS)
        return rc;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    if (out) {
        std::string text(data.begin(), data.end());
        *out = text.substr(0, text.find('\0'));
    }
    return ERROR_SUCCESS;
}

bool readString(HKEY root, std::string_view subKey, std::string_view valueName, std::string* out) {
    return queryString(root, subKey, valueName, out) == ERROR_SUCCESS;
}

LONG writeString(HKEY root, std::string_view subKey, std::string_view valueName,
                 std::string_view value) {
    std::string stored(value);
    stored.push_back('\0');
    return writeValue(root, subKey, valueName, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                      static_cast<DWORD>(stored.size()));
}

bool readDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD* out) {
    DWORD type = 0;
    std::vector<BYTE> data;
    if (readValue(root, subKey, valueName, &type, &data) != ERROR_SUCCESS || type != REG_DWORD ||
        data.size() != sizeof(DWORD))
        return false;
    if (out)
        *out = static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 |
                                  static_cast<DWORD>(data[3]) << 24);
    return true;
}

LONG writeDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD value) {
    // REG_DWORD is little-endian, whatever the host.
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return writeValue(root, subKey, valueName, REG_DWORD, bytes, sizeof bytes);
}

bool keyExists(HKEY root, std::string_view subKey) {
    return ScopedKey(root, subKey, KEY_READ, false).result() == ERROR_SUCCESS;
}

std::vector<std::string> subKeys(HKEY root, std::string_view subKey) {
    std::vector<std::string> names;
    ScopedKey key(root, subKey, KEY_READ, false);
    if (key.result() != ERROR_SUCCESS)
        return names;
    std::string name;
    for (DWORD i = 0; RegEnumKeyEx(key.get(), i, &name) == ERROR_SUCCESS; ++i)
        names.push_back(name);
    return names;
}

} // namespace win::registry
