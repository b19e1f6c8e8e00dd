/*
 * Thin registry helpers the setup steps share; each returns the Win32 status, and the caller
 * decides what a failure means.
 */
#include "SetupRegistry.h"

namespace setup {

using namespace win;

LONG OpenOrCreateKey(HKEY root, std::string_view path, HKEY* key) {
    // Opening first keeps an existing key as it is; creation runs only when the open fails,
    // whatever the reason.
    if (RegOpenKeyEx(root, path, 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    return RegCreateKeyEx(root, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key);
}

// nullopt means the parent could not be opened; otherwise the delete's own status. A plain delete
// fails on a key with subkeys, while SHDeleteKey removes the whole tree.
std::optional<LONG> DeleteSubkey(std::string_view parent, std::string_view subkey, Deletion how) {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, parent, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return std::nullopt;
    LONG result = how == Deletion::Plain ? RegDeleteKey(key, subkey) : SHDeleteKey(key, subkey);
    RegCloseKey(key);
    return result;
}

LONG SetString(HKEY key, std::string_view name, std::string_view text) {
    std::string stored(text);
    // The REG_SZ data counts its terminating NUL.
    stored.push_back('\0');
    return RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(stored.data()),
                         static_cast<DWORD>(stored.size()));
}

LONG SetDword(HKEY key, std::string_view name, DWORD value) {
    // The value is stored little-endian byte by byte; e.g. 300 becomes 2C 01 00 00.
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return RegSetValueEx(key, name, REG_DWORD, bytes, sizeof bytes);
}

LONG SetBinary(HKEY key, std::string_view name, std::string_view bytes) {
    return RegSetValueEx(key, name, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                         static_cast<DWORD>(bytes.size()));
}

} // namespace setup
