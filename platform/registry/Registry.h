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

inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
inline constexpr REGSAM GENERIC_ALL = 0x10000000;
inline constexpr REGSAM GENERIC_WRITE = 0x40000000;
inline constexpr REGSAM GENERIC_READ = 0x80000000;

// The registry's own error numbers, beside those of machine/WinTypes.h.
inline constexpr DWORD ERROR_BAD_PATHNAME = 161;
inline constexpr DWORD ERROR_REGISTRY_IO_FAILED = 1016;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Limits of the NT family: a key name of 255 characters, a value name of 16383.
inline constexpr std::size_t kMaxKeyNameLength = 255;
inline constexpr std::size_t kMaxValueNameLength = 16383;

// Results are Win32 error numbers (ERROR_SUCCESS on success); the last-error code is left as
// it was. RegSetValueEx stores exactly the bytes it is given: a REG_SZ value is passed (and
// then reported by RegQueryValueEx) with its terminating zero.
// Paths: a subkey may not begin with "\" (ERROR_BAD_PATHNAME), nor hold an empty name
// ("a\\b") or a name longer than 255 characters (ERROR_INVALID_PARAMETER); one trailing
// "\" is ignored. A value name may hold "\" and be up to 16383 characters long.
// A handle can query values only when opened with KEY_QUERY_VALUE, set and delete them only
// with KEY_SET_VALUE, list subkeys only with KEY_ENUMERATE_SUB_KEYS (ERROR_ACCESS_DENIED).
// On the NT family without administrative rights, creating a key, setting or deleting a value
// and deleting a key under HKEY_LOCAL_MACHINE (and HKEY_CLASSES_ROOT) give
// ERROR_ACCESS_DENIED; opening and reading always work. A handle whose key another handle
// deleted gives ERROR_KEY_DELETED. A hive that cannot be read or written gives
// ERROR_REGISTRY_IO_FAILED; a damaged one (no database, a page that fails SQLite's quick
// check, a WAL that is not SQLite's, a layout of another version) ERROR_FILE_CORRUPT, never
// an empty registry. registry::lastFailureText() names the file.
LONG RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCreateKeyEx(HKEY key, std::string_view subKey, DWORD options, REGSAM access, HKEY* result,
                    DWORD* disposition = nullptr);
LONG RegCloseKey(HKEY key);
LONG RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE* data, DWORD size);
// data may be null to ask for the size; a too small buffer gives ERROR_MORE_DATA and *size
// the size needed.
LONG RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValue(HKEY key, std::string_view valueName);
// The plain deletion: the 9x family takes the subkeys with it, the NT family refuses a key
// that has subkeys (ERROR_ACCESS_DENIED). The family is the machine's. An empty subKey
// deletes the handle's own key (never a root: ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY key, std::string_view subKey);
// Deletes the key with everything below it on every family (SHDeleteKey).
LONG SHDeleteKey(HKEY key, std::string_view subKey);
// Subkeys in alphabetical order without regard to case, values in the order they were first
// written; an index past the end gives ERROR_NO_MORE_ITEMS.
LONG RegEnumKeyEx(HKEY key, DWORD index, std::string* name);
LONG RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type = nullptr,
                  std::vector<BYTE>* data = nullptr);

// Conveniences the platform itself uses; same storage, same rules. The writers create the key
// when missing and return the Win32 result; the readers return false for anything missing or
// of another type. A string is stored as REG_SZ with its terminating zero and read up to its
// first zero byte (REG_EXPAND_SZ is read the same way, unexpanded).
namespace registry {
bool readString(HKEY root, std::string_view subKey, std::string_view valueName, std::string* out);
// readString that says why it read nothing: ERROR_FILE_NOT_FOUND for a missing key or value
// (or one of another type), any other result a failure of the registry itself.
LONG queryString(HKEY root, std::string_view subKey, std::string_view valueName, std::string* out);
LONG writeString(HKEY root, std::string_view subKey, std::string_view valueName,
                 std::string_view value);
bool readDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD* out);
LONG writeDword(HKEY root, std::string_view subKey, std::string_view valueName, DWORD value);
bool keyExists(HKEY root, std::string_view subKey);
std::vector<std::string> subKeys(HKEY root, std::string_view subKey);

// Why the calling thread's last failed registry call failed, in words (for error messages).
std::string lastFailureText();
} // namespace registry

} // namespace win
