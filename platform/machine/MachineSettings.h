#pragma once

// The machine's own settings: which Windows it plays and whether the user has administrative
// rights. Kept in the file "machine.ini" of the machine's folder (lines "key=value"), so
// every process of the machine sees the same; XP with rights when nothing is set.

#include <string>

namespace win::machine {

enum class WindowsVersion { Win95, Win98, WinME, NT4, Win2000, XP };

WindowsVersion windowsVersion();
void setWindowsVersion(WindowsVersion version);
// The NT family: NT 4, 2000 and XP; the others are the 9x family.
bool isNtFamily();

bool isAdministrator();
void setAdministrator(bool administrator);

// Any other setting of the machine, "" when unset. Setting one is safe from several
// processes at once (FileUpdateLock); false, changing nothing, when the file could not be
// written or another writer held it past the lock's bound.
std::string setting(const std::string& key);
bool setSetting(const std::string& key, const std::string& value);

} // namespace win::machine
