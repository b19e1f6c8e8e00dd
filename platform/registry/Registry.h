#pragma once

// The Win32 registry calls, on hives kept in SQLite databases in the machine's folder
// (one per hive). HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes.
// Names are case-insensitive and keep the case they were created with. Every call is
// atomic and safe to make from several processes at once.

#include "machine/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace win {

using HKEY = std::uintptr_t;
using REGSAM = DWORD;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Limits of the NT family: a key name of 255 characters, a value name of 16383.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

// Results are Win32 error numbers (ERROR_SUCCESS on success). A REG_SZ value is stored with
// its terminating zero; RegQueryValueEx reports the size including it.
LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access,
                    HKEY* result, DWORD* disposition = nullptr);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE* data,
                   DWORD size);
// data may be null to ask for the size; a too small buffer gives ERROR_MORE_DATA and *size
// the size needed.
LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValue(HKEY key, std::string_view valueName);
// The plain deletion: the 9x family takes the subkeys with it, the NT family refuses a key
// that has subkeys (ERROR_ACCESS_DENIED). The family is the machine's (platform/system).
LONG RegDeleteKey(HKEY key, std::string_view subKey);
// Deletes the key with everything below it on every family (SHDeleteKey).
LONG SHDeleteKey(HKEY key, std::string_view subKey);
LONG RegEnumKeyEx(HKEY key, DWORD index, std::string* name);
LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type = nullptr,
                  std::vector<BYTE>* data = nullptr);

// Conveniences the platform itself uses; same storage, same rules.
namespace registry {
bool readString(HKEY root, std::string_view subKey, std::string_view valueName, std::string* out);
LONG writeString(HKEY root, std::string_view subKey, std::string_view valueName,
                 std::string_view value);
bool readDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD* out);
LONG writeDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD value);
bool keyExists(HKEY root, std::string_view subKey);
std::vector<std::string> subKeys(HKEY root, std::string_view subKey);
} // namespace registry

} // namespace win
