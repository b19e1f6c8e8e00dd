#pragma once

// Before the new monitor DLL is copied: an older one that survives deletion means an older
// installation is active. On Windows 95, 98 and ME one of another size is removed and the
// user asked to reboot; on the NT family the silent uninstall removes it first.

namespace setup {

struct InstallRoad;

// False when the install road stops here.
bool RemoveOlderMonitor(const InstallRoad& road);

} // namespace setup
