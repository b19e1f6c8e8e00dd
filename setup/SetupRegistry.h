#pragma once

// The registry steps the roads repeat: keys opened with full access (or created), subkeys
// deleted under a parent that opens, and values stored as Windows stores them (a REG_SZ with
// its terminating zero, a REG_DWORD in four bytes).

#include "registry/Registry.h"

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// Opens with full access, or creates the key (and the keys above it) when it does not open.
win::LONG OpenOrCreateKey(win::HKEY root, std::string_view path, win::HKEY* key);

// The deletion's result, or nothing when the parent does not open. A plain deletion follows
// the family's rule (RegDeleteKey); a tree deletion takes everything below (SHDeleteKey).
enum class Deletion { Plain, Tree };
std::optional<win::LONG> DeleteSubkey(std::string_view parent, std::string_view subkey,
                                      Deletion how = Deletion::Plain);

win::LONG SetString(win::HKEY key, std::string_view name, std::string_view text);
win::LONG SetDword(win::HKEY key, std::string_view name, win::DWORD value);
win::LONG SetBinary(win::HKEY key, std::string_view name, std::string_view bytes);

} // namespace setup
